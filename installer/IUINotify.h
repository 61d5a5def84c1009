#pragma once

#include <windows.h>

#include <string>

// Messages the install core's bridge posts to the installer's main window.
enum : UINT {
    MSG_SETUP_MAINRUNNING = 1125,
    MSG_SETUP_PROGRESS = 1126,        // wParam: new double, lParam: new std::wstring; the window deletes both
    MSG_SETUP_FINISH = 1127,          // wParam: game-page flag
    MSG_SETUP_UNZIP_ERROR = 1128,
    MSG_SETUP_CHECK_MAINRUNNING = 1129,
};

// What the install core tells the window; called on the core's threads.
class IUINotify {
public:
    virtual ~IUINotify() = default;
    virtual void onMainRunning() = 0;
    virtual void onProgress(double fraction, const std::wstring& text) = 0;
    virtual void onFinish(bool gamePage) = 0;
    virtual void onUnzipError() = 0;
    virtual void onCheckMainRunning() = 0;
};

// Turns every notification into a message posted to the main window.
class ZPInstallTransferToUI : public IUINotify {
public:
    explicit ZPInstallTransferToUI(HWND window) : window_(window) {}
    void onMainRunning() override;
    void onProgress(double fraction, const std::wstring& text) override;
    void onFinish(bool gamePage) override;
    void onUnzipError() override;
    void onCheckMainRunning() override;

private:
    HWND window_;
};
