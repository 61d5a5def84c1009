#pragma once

#include "assistant/ui/frames/ZPPopupFrame.h"

// The settings window: start with Windows and what closing the main window
// does. Every click is stored at once; there is no confirm button.
class ZPSetupFrame : public ZPPopupFrame {
public:
    void Notify(windowkit::TNotifyUI& msg) override;

protected:
    LPCWSTR GetWindowClassName() const override { return L"assistantsetupframe"; }
    std::wstring GetSkinFile() override { return L"xml_setup.xml"; }
    void InitWindow() override;

private:
    void storeStartWithPc();
};
