#pragma once

#include "windowkit/WindowImplBase.h"

namespace view {

class ITrayIconDelegate;

// The hidden window that owns the tray icon and receives its messages and
// the commands posted to it. It deletes itself when closed.
class TrayIconWindow : public windowkit::WindowImplBase {
public:
    // The icon's callback message.
    static constexpr UINT kTrayMessage = 40345;

    explicit TrayIconWindow(ITrayIconDelegate* delegate);
    ~TrayIconWindow() override = default;

    // Creates the never-shown window; false when it could not be made.
    bool create();

protected:
    LPCWSTR GetWindowClassName() const override { return L"KTAssistantTrayiconFrame"; }
    UINT GetClassStyle() const override { return CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS; }
    void OnFinalMessage(HWND hWnd) override;
    std::wstring GetSkinFile() override { return L"xml_trayicon.xml"; }
    windowkit::UILIB_RESOURCETYPE GetResourceType() const override { return windowkit::UILIB_ZIPRESOURCE; }
    LPCWSTR GetResourceID() const override { return MAKEINTRESOURCEW(129); }
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

private:
    ITrayIconDelegate* delegate_;
    const UINT taskbarCreated_;
    bool created_ = false;
};

}  // namespace view
