/*
 * Shows the assistant's icon in the notification area and turns its mouse messages and posted
 * commands into calls on the owner. A hidden window receives those messages and hands them over
 * through the delegate methods; its handle also identifies the icon to the shell, so it must exist
 * from the add to the delete.
 */
#include "assistant/ui/tray/TrayiconControl.h"

#include <shellapi.h>

#include "assistant/ui/tray/TrayIconWindow.h"
#include "utility/log/logger.h"

using utility::logger;

namespace view {

TrayiconControl::TrayiconControl(ITrayOwner& owner) : owner_(owner) {
    auto* window = new TrayIconWindow(this);
    if (window->create()) {
        window_ = window;
    } else {
        logger::doLog(logger::kError, L"tray window not created, error = %d", static_cast<int>(GetLastError()));
        // Deleted here only because creation failed; a created window deletes itself after its
        // final message.
        delete window;
    }
}

TrayiconControl::~TrayiconControl() {
    if (window_)
        DestroyWindow(window_->GetHWND());
}

HWND TrayiconControl::window() const {
    return window_ ? window_->GetHWND() : nullptr;
}

// Adding and deleting share this data: the shell finds the icon by window handle and uID, so both
// must match.
bool TrayiconControl::notify(DWORD message) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = window();
    data.uID = kIconId;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_INFO;
    data.uCallbackMessage = TrayIconWindow::kTrayMessage;
    data.hIcon = static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconResource), IMAGE_ICON, 16, 16, 0));
    wcscpy_s(data.szTip, L"澄枫手游助手");
    const bool done = Shell_NotifyIconW(message, &data) != FALSE;
    // The shell keeps its own copy of the icon.
    if (data.hIcon)
        DestroyIcon(data.hIcon);
    return done;
}

void TrayiconControl::addTrayIcon() {
    logger::doLog(logger::kPerf, L"addTrayIcon");
    if (notify(NIM_ADD))
        logger::doLog(logger::kPerf, L"addTrayIcon sucess");
    else
        logger::doLog(logger::kError, L"addTrayIcon error. last error = %d", static_cast<int>(GetLastError()));
    // Set even when adding failed, so the next taskbar re-creation tries again.
    iconShown_ = true;
}

void TrayiconControl::removeTrayIcon() {
    // The icon goes first, while its window handle is still valid. Clearing window_ then keeps the
    // destructor from destroying the window twice.
    notify(NIM_DELETE);
    if (window_) {
        DestroyWindow(window_->GetHWND());
        window_ = nullptr;
    }
    iconShown_ = false;
}

void TrayiconControl::onTaskbarCreated() {
    logger::doLog(logger::kPerf, L"TaskbarCreated, icon shown = %d", iconShown_ ? 1 : 0);
    if (iconShown_)
        addTrayIcon();
}

bool TrayiconControl::onTrayMessage(int mouseMessage) {
    switch (mouseMessage) {
    case WM_LBUTTONDOWN:
        logger::doLog(logger::kPerf, L"TrayiconControl, mouse LButtonDown");
        owner_.showMainWindow();
        return true;
    case WM_LBUTTONDBLCLK:
        logger::doLog(logger::kPerf, L"TrayiconControl, mouse doubleButtonDown");
        owner_.showMainWindow();
        return true;
    case WM_RBUTTONUP: {
        logger::doLog(logger::kPerf, L"TrayiconControl, mouse rightButtonDown");
        // Without the foreground, a popup menu would not close when the user clicks elsewhere.
        SetForegroundWindow(window());
        POINT cursor{};
        GetCursorPos(&cursor);
        owner_.showTrayMenu(window(), cursor.x, cursor.y);
        return true;
    }
    default:
        return false;
    }
}

// Unknown commands count as handled too.
bool TrayiconControl::onTrayCommand(int commandId) {
    if (commandId == kCheckUpdateCommand)
        owner_.checkForUpdate();
    else if (commandId == kQuitCommand)
        PostQuitMessage(0);
    return true;
}

}  // namespace view
