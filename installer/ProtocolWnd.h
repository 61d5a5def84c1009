#pragma once

#include "windowkit/WindowImplBase.h"

class ZPMainFrame;

// The licence window: the licence text (resource "TXT" 133) in a read-only
// rich edit. It deletes itself when closed and tells the main window.
class ProtocolWnd : public windowkit::WindowImplBase {
public:
    static constexpr WORD kLicenceResourceId = 133;

    explicit ProtocolWnd(ZPMainFrame& owner) : owner_(owner) {}
    void Notify(windowkit::TNotifyUI& msg) override;

protected:
    LPCWSTR GetWindowClassName() const override { return L"protocolwnd"; }
    std::wstring GetSkinFile() override { return L"protocolwnd_xp.xml"; }
    windowkit::UILIB_RESOURCETYPE GetResourceType() const override { return windowkit::UILIB_ZIPRESOURCE; }
    LPCWSTR GetResourceID() const override;
    void InitWindow() override;
    void OnFinalMessage(HWND hWnd) override;

private:
    ZPMainFrame& owner_;
};
