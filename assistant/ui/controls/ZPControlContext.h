#pragma once

#include <windows.h>

#include <functional>

// What the assistant's own controls need from the rest of the program: the
// window their messages go to and whether a popup menu is open. The main
// window and the menu fill these in when they come and go.
class ZPControlContext {
public:
    // Messages the controls post to the main window.
    static constexpr UINT kTabButtonDown = 1324;          // wParam: button index
    static constexpr UINT kMenuButtonRightDown = 1224;  // wParam: the control, lParam: mouse position
    static constexpr UINT kLabelButtonRightDown = 1226;  // wParam: the control, lParam: mouse position

    static void setMainWindow(HWND hWnd);
    static HWND mainWindow();
    // Posts to the main window; nothing happens while there is none.
    static void postToMainWindow(UINT msg, WPARAM wParam, LPARAM lParam);

    // The menu window answers this while it exists.
    static void setPopupMenuQuery(std::function<bool()> query);
    static bool isPopupMenuOpen();
};
