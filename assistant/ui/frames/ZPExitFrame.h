#pragma once

#include "assistant/ui/frames/ZPPopupFrame.h"

// The exit reminder: quit or go to the tray, and whether to remember it.
class ZPExitFrame : public ZPPopupFrame {
public:
    explicit ZPExitFrame(HWND mainWindow) : mainWindow_(mainWindow) {}

    void Notify(windowkit::TNotifyUI& msg) override;

protected:
    LPCWSTR GetWindowClassName() const override { return L"assistantExitFrame"; }
    std::wstring GetSkinFile() override { return L"xml_exit.xml"; }
    void InitWindow() override;

private:
    void decide();

    HWND mainWindow_;
};
