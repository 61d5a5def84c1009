/*
 * Prepares logging, the window kit and COM, then runs the uninstall control and its message loop.
 * A staged copy that ran in a delete mode finally starts the helper that removes its folder.
 */
#include <windows.h>
#include <objbase.h>

#include "uninstaller/UninstallControl.h"
#include "uninstaller/UninstallLog.h"
#include "uninstaller/UninstallUI.h"
#include "uninstaller/UninstallWorker.h"
#include "utility/log/logger.h"
#include "utility/system/usystem.h"
#include "utility/thread/global.h"
#include "windowkit/UIManager.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR arguments, int) {
    utility::usystem::restrictLibrarySearch();
    uninstlog::setFileName(L"zpassistantuninst.log");
    // The utility library's lines (removeDir, execute and the others) go to
    // this log too.
    utility::logger::setSink([](int, const wchar_t* line) { uninstlog::log(L"%s", line); });
    uninstlog::log(L"%s", (L" \r\nunist start ******************************\r\n\r\nrun uninst, command line is " +
                           std::wstring(arguments))
                              .c_str());
    utility::global::init();
    UninstallUI::prepareKit(instance);
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return 0;

    bool staged = false;
    {
        UninstallControl control([](IUninstallUINotify* notify) { return new UninstallUI(notify); });
        control.run(GetCommandLineW());
        windowkit::CPaintManagerUI::MessageLoop();
        // Covers kModeDelete (2) and kModeSilentDelete (3), so the enum's order matters;
        // runsStaged() keeps a -delete run started elsewhere from removing its own folder. Read
        // here because control ends with this block.
        staged = control.mode() >= kModeDelete && UninstallWorker::runsStaged();
    }
    if (staged)
        UninstallWorker::removeStagingFolderAfterExit();
    CoUninitialize();
    return 0;
}
