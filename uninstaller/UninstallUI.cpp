/*
 * Creates the uninstaller's window and passes notices and page changes to it as posted messages,
 * so callers on other threads do not wait for it. Texts and fractions travel as heap objects: a
 * successful post hands them over with the message, a failed one leaves them to be freed here.
 * showProgressPage differs and calls the window object directly.
 */
#include "uninstaller/UninstallUI.h"

#include "uninstaller/UninstallMainWindow.h"
#include "utility/system/ufile.h"
#include "windowkit/UIZipResource.h"

void UninstallUI::prepareKit(HINSTANCE instance) {
    windowkit::CPaintManagerUI::SetInstance(instance);
    windowkit::CPaintManagerUI::SetResourcePath(utility::ufile::applicationDir() + L"uninstall_skin");
    windowkit::CZipResource::Register();
}

UninstallUI::UninstallUI(IUninstallUINotify* notify) : window_(new UninstallMainWindow) {
    hwnd_ = window_->Create(nullptr, L"", WS_POPUPWINDOW, 0);
    window_->SetIcon(130);
    window_->CenterWindow();
    window_->setNotify(notify);
    window_->ShowWindow(true, true);
}

UninstallUI::~UninstallUI() {
    // Closing now must not report back into a logic that is being destroyed.
    window_->setNotify(nullptr);
    // The window may be gone already. DestroyWindow delivers its last messages before it returns,
    // so the object is deleted only afterwards.
    if (IsWindow(hwnd_))
        DestroyWindow(hwnd_);
    delete window_;
}

bool UninstallUI::post(UINT msg, WPARAM wParam, LPARAM lParam) {
    return PostMessageW(hwnd_, msg, wParam, lParam) != FALSE;
}

void UninstallUI::showProgressPage() {
    window_->ShowWindow(true, true);
    window_->selectPage(UninstallMainWindow::kPageProgress);
    // Going topmost and straight back lifts the window without pinning it there; the flags make
    // the zero position and size ignored.
    SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(hwnd_, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void UninstallUI::showConfirmPage() {
    post(UninstallMainWindow::kMsgConfirmPage, 0, 0);
}

void UninstallUI::showRunningNotice(const std::wstring& text) {
    auto* copy = new std::wstring(text);
    // A message that cannot be posted (the window is gone) frees its objects here.
    if (!post(UninstallMainWindow::kMsgRunningPage, 0, reinterpret_cast<LPARAM>(copy)))
        delete copy;
}

void UninstallUI::notifyCheckPassed() {
    post(UninstallMainWindow::kMsgCheckPassed, 0, 0);
}

void UninstallUI::showProgress(const std::wstring& file, int count, int total) {
    auto* copy = new std::wstring(file);
    // A total of 0 gives 0.0 instead of a division by zero; 3 of 4 gives 0.75, where integer
    // division would give 0.
    auto* fraction = new double(total > 0 ? static_cast<double>(count) / total : 0.0);
    if (!post(UninstallMainWindow::kMsgProgress, reinterpret_cast<WPARAM>(copy), reinterpret_cast<LPARAM>(fraction))) {
        delete copy;
        delete fraction;
    }
}

void UninstallUI::showFinished() {
    post(UninstallMainWindow::kMsgFinishedPage, 0, 0);
}
