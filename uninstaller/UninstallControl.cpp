/*
 * Turns the command line into one of four modes and carries each to its end. Whatever the mode,
 * the install folder is set and checked before a page is shown or the worker is told to remove
 * anything. In normal mode the path goes through the window: confirming starts the running check,
 * a passed check is posted to the window, and the window answers with onContinue, which calls
 * uninstall(). The two silent modes go straight through and quit.
 */
#include "uninstaller/UninstallControl.h"

#include <windows.h>

#include "uninstaller/InstallFolderCheck.h"
#include "uninstaller/SystemEntries.h"
#include "uninstaller/UninstallLog.h"
#include "utility/system/ufile.h"

void UninstallControl::run(const std::wstring& commandLine) {
    const UninstallOptions options = parseUninstallOptions(commandLine);
    mode_ = options.mode;
    uninstlog::log(L"uninst, method = %d.", static_cast<int>(mode_));
    switch (mode_) {
    case kModeNormal:
        setOwnFolder();
        if (guardInstallDir())
            ui_->showConfirmPage();
        break;
    case kModeSilent:
        setOwnFolder();
        if (!guardInstallDir())
            break;
        worker_.setSilent(true);
        // With no target set, the worker has no one to report to in this unattended run.
        worker_.clearNotify();
        worker_.prepareUninstall();
        quit();
        break;
    case kModeDelete:
        worker_.setInstallDir(options.path);
        if (!guardInstallDir())
            break;
        // Must be set before uninstall(), which passes it to the file cleaner.
        runAsync_ = true;
        ui_->showProgressPage();
        uninstall();
        break;
    case kModeSilentDelete:
        worker_.setInstallDir(options.path);
        if (!guardInstallDir())
            break;
        worker_.clearNotify();
        runAsync_ = false;
        uninstall();
        break;
    }
}

void UninstallControl::setOwnFolder() {
    const std::wstring own = utility::ufile::applicationDir();
    uninstlog::log(L"uninst module dir = %s", own.c_str());
    worker_.setInstallDir(own);
}

bool UninstallControl::guardInstallDir() {
    if (isProductInstallFolder(installDir()))
        return true;
    uninstlog::log(L"uninst, %s is not the install folder of the assistant, nothing is removed.",
                   installDir().c_str());
    // The quit is already posted when false is returned, so callers just leave.
    quit();
    return false;
}

void UninstallControl::quit() {
    // WM_QUIT goes to the calling thread's queue, so this belongs on the thread that runs the
    // message loop.
    PostQuitMessage(0);
}

void UninstallControl::uninstall() {
    switch (mode_) {
    case kModeNormal:
        worker_.prepareUninstall();
        quit();
        break;
    case kModeDelete:
        worker_.startFileCleaner(runAsync_);
        break;
    case kModeSilentDelete:
        // Unattended: clean here, take the entries away without a window
        // to report to, and end.
        worker_.startFileCleaner(false);
        // The folder is read from the worker again, and the entries go only after the cleaner has
        // returned.
        removeRegistryEntries(installDir());
        removeShortcuts();
        quit();
        break;
    case kModeSilent:
        break;
    }
}

void UninstallControl::onMainRunning() {
    // "请退出澄枫手游助手，再进行卸载"
    ui_->showRunningNotice(L"\x8BF7\x9000\x51FA\x6F84\x67AB\x624B\x6E38\x52A9\x624B\xFF0C\x518D\x8FDB\x884C\x5378\x8F7D");
}

void UninstallControl::onCheckPassed() {
    uninstlog::log(L"uninst check success.");
    ui_->notifyCheckPassed();
}

void UninstallControl::onProgress(const std::wstring& file, int count, int total) {
    // The pause holds up the reporting worker thread, not the window.
    Sleep(1);
    ui_->showProgress(file, count, total);
}

void UninstallControl::onFilesDeleted() {
    // This runs on the worker thread too; the finished page is posted only once entries and
    // shortcuts have been dealt with.
    removeRegistryEntries(installDir());
    removeShortcuts();
    ui_->showFinished();
}

void UninstallControl::onConfirm() {
    worker_.startRunningCheck();
}

void UninstallControl::onContinue() {
    uninstall();
}

void UninstallControl::onClosed() {
    quit();
}
