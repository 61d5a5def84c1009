#include "assistant/ui/tray/TrayIconWindow.h"

#include "assistant/ui/tray/ITrayIconDelegate.h"
#include "utility/system/usystem.h"

namespace view {

TrayIconWindow::TrayIconWindow(ITrayIconDelegate* delegate)
    : delegate_(delegate), taskbarCreated_(RegisterWindowMessageW(L"TaskbarCreated")) {}

bool TrayIconWindow::create() {
    if (!Create(nullptr, L"", WS_POPUP, 0))
        return false;
    created_ = true;
    // The assistant may run elevated; the taskbar does not.
    utility::usystem::allowMessage(m_hWnd, taskbarCreated_);
    return true;
}

void TrayIconWindow::OnFinalMessage(HWND hWnd) {
    WindowImplBase::OnFinalMessage(hWnd);
    // A window that failed to create is deleted by its creator.
    if (created_)
        delete this;
}

LRESULT TrayIconWindow::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    bHandled = false;
    // A new taskbar (Explorer restarted) knows none of the old icons.
    if (uMsg == taskbarCreated_) {
        delegate_->onTaskbarCreated();
        return 0;
    }
    if (uMsg == WM_COMMAND) {
        bHandled = delegate_->onTrayCommand(static_cast<int>(wParam));
        return 0;
    }
    if (uMsg == kTrayMessage && delegate_->onTrayMessage(static_cast<int>(lParam))) {
        bHandled = true;
        return 1;
    }
    return 0;
}

}  // namespace view
