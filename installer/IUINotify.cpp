/*
 * Carries the install core's notifications from its threads to the window's thread by posting
 * messages, without waiting for the window to handle them.
 */
#include "installer/IUINotify.h"

void ZPInstallTransferToUI::onMainRunning() {
    PostMessageW(window_, MSG_SETUP_MAINRUNNING, 0, 0);
}

void ZPInstallTransferToUI::onProgress(double fraction, const std::wstring& text) {
    auto* value = new double(fraction);
    auto* label = new std::wstring(text);
    // After a failed post no window receives the pointers, so they are freed here; after a
    // successful one they belong to the window.
    if (!PostMessageW(window_, MSG_SETUP_PROGRESS, reinterpret_cast<WPARAM>(value), reinterpret_cast<LPARAM>(label))) {
        delete value;
        delete label;
    }
}

void ZPInstallTransferToUI::onFinish(bool gamePage) {
    PostMessageW(window_, MSG_SETUP_FINISH, gamePage ? 1 : 0, 0);
}

void ZPInstallTransferToUI::onUnzipError() {
    PostMessageW(window_, MSG_SETUP_UNZIP_ERROR, 0, 0);
}

void ZPInstallTransferToUI::onCheckMainRunning() {
    PostMessageW(window_, MSG_SETUP_CHECK_MAINRUNNING, 0, 0);
}
