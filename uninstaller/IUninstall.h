#pragma once

#include <string>

// The uninstaller's logic and its window meet only through these interfaces.

// The run of the uninstaller.
class IUninstallControl {
public:
    virtual ~IUninstallControl() = default;
    virtual void quit() = 0;
    // The uninstall step of the current mode.
    virtual void uninstall() = 0;
};

// What the workers report; called on the worker threads.
class IUninstallNotify {
public:
    virtual ~IUninstallNotify() = default;
    virtual void onMainRunning() = 0;
    virtual void onCheckPassed() = 0;
    virtual void onProgress(const std::wstring& file, int count, int total) = 0;
    virtual void onFilesDeleted() = 0;
};

// The user's decisions; called by the window on the window thread.
class IUninstallUINotify {
public:
    virtual ~IUninstallUINotify() = default;
    virtual void onConfirm() = 0;
    virtual void onContinue() = 0;
    virtual void onClosed() = 0;
};

// The window as the logic sees it. Everything but showProgressPage only posts
// to the window and may be called from any thread.
class IUninstallUI {
public:
    virtual ~IUninstallUI() = default;
    virtual void showProgressPage() = 0;
    virtual void showConfirmPage() = 0;
    virtual void showRunningNotice(const std::wstring& text) = 0;
    virtual void notifyCheckPassed() = 0;
    virtual void showProgress(const std::wstring& file, int count, int total) = 0;
    virtual void showFinished() = 0;
};
