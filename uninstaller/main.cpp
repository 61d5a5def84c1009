#include <windows.h>
#include <objbase.h>

#include "uninstaller/UninstallControl.h"
#include "uninstaller/UninstallLog.h"
#include "uninstaller/UninstallUI.h"
#include "uninstaller/UninstallWorker.h"
#include "utility/system/usystem.h"
#include "utility/thread/global.h"
#include "windowkit/UIManager.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR arguments, int) {
    utility::usystem::restrictLibrarySearch();
    uninstlog::setFileName(L"zpassistantuninst.log");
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
        staged = control.mode() >= kModeDelete && UninstallWorker::runsStaged();
    }
    if (staged)
        UninstallWorker::removeStagingFolderAfterExit();
    CoUninitialize();
    return 0;
}
