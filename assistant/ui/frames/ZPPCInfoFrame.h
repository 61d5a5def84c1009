#pragma once

#include "assistant/ui/frames/ZPPopupFrame.h"

// The diagnosis window: facts of this PC and of the emulator, copied to the
// clipboard for a support request.
class ZPPCInfoFrame : public ZPPopupFrame {
public:
    // clipboardOwner owns the clipboard while the text is copied; startPlayer
    // is the main window's emulator start action.
    ZPPCInfoFrame(HWND clipboardOwner, std::wstring ieVersion, std::function<void()> startPlayer)
        : clipboardOwner_(clipboardOwner), ieVersion_(std::move(ieVersion)), startPlayer_(std::move(startPlayer)) {}

    // "%0.1f GB" of bytes / 2^30.
    static std::wstring memoryText(unsigned long long bytes);
    // The processor's name from the registry; empty when unreadable.
    static std::wstring cpuName();
    // The labels' texts as lines for the clipboard.
    std::wstring infoText();

    void Notify(windowkit::TNotifyUI& msg) override;

protected:
    LPCWSTR GetWindowClassName() const override { return L"pcinfoframe"; }
    std::wstring GetSkinFile() override { return L"xml_pcInfo.xml"; }
    void InitWindow() override;

private:
    HWND clipboardOwner_;
    std::wstring ieVersion_;
    std::function<void()> startPlayer_;
};
