#pragma once

#include <windows.h>

#include "uninstaller/IUninstall.h"

class UninstallMainWindow;

// Owns the window and turns every call from the logic into a message posted
// to it, so that the workers' notifications are handled on the window thread.
class UninstallUI : public IUninstallUI {
public:
    // Creates, centres and shows the window on its empty first page.
    explicit UninstallUI(IUninstallUINotify* notify);
    ~UninstallUI() override;
    UninstallUI(const UninstallUI&) = delete;
    UninstallUI& operator=(const UninstallUI&) = delete;

    // The kit reads the layouts from the program's zip resource; the folder
    // "uninstall_skin" beside the program is only its fallback.
    static void prepareKit(HINSTANCE instance);

    UninstallMainWindow& window() { return *window_; }

    void showProgressPage() override;
    void showConfirmPage() override;
    void showRunningNotice(const std::wstring& text) override;
    void notifyCheckPassed() override;
    void showProgress(const std::wstring& file, int count, int total) override;
    void showFinished() override;

private:
    bool post(UINT msg, WPARAM wParam, LPARAM lParam);

    UninstallMainWindow* window_;
    // Kept here: the workers post from their threads while the window object
    // forgets its handle when the window goes.
    HWND hwnd_ = nullptr;
};
