#pragma once

#include <windows.h>

#include "assistant/ui/tray/ITrayIconDelegate.h"
#include "assistant/ui/tray/ITrayOwner.h"

namespace view {

class TrayIconWindow;

// The assistant's notification-area icon: its left button shows the main
// window, its right button opens the main menu with "退出". Main thread only.
class TrayiconControl : public ITrayIconDelegate {
public:
    static constexpr UINT kIconId = 8192;
    static constexpr UINT kIconResource = 107;
    static constexpr int kCheckUpdateCommand = 9248;
    static constexpr int kQuitCommand = 9360;

    // Creates the hidden tray window; owner handles what the icon asks for.
    explicit TrayiconControl(ITrayOwner& owner);
    ~TrayiconControl() override;
    TrayiconControl(const TrayiconControl&) = delete;
    TrayiconControl& operator=(const TrayiconControl&) = delete;

    void addTrayIcon();
    // Deletes the icon and closes the tray window.
    void removeTrayIcon();
    bool iconShown() const { return iconShown_; }
    HWND window() const;

    bool onTrayMessage(int mouseMessage) override;
    bool onTrayCommand(int commandId) override;
    void onTaskbarCreated() override;

private:
    bool notify(DWORD message);

    ITrayOwner& owner_;
    TrayIconWindow* window_ = nullptr;
    bool iconShown_ = false;
};

}  // namespace view
