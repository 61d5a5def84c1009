#pragma once

#include <windows.h>

namespace view {

// What the tray icon asks of the application that shows it.
class ITrayOwner {
public:
    // The icon's left button: the main window comes up.
    virtual void showMainWindow() = 0;
    // The icon's right button: the main menu with "退出", owned by owner,
    // above the point (x, y) in screen coordinates.
    virtual void showTrayMenu(HWND owner, int x, int y) = 0;
    // The check-update command posted to the tray window.
    virtual void checkForUpdate() = 0;

protected:
    ~ITrayOwner() = default;
};

}  // namespace view
