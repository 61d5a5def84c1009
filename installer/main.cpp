// The installer's start-up: skin, log, single instance, command line, the
// (possibly hidden) main window and the install core.
#include "assistant/ui/msg/MessageBox.h"
#include "assistant/ui/msg/MessageBoxWindow.h"
#include "installer/IUINotify.h"
#include "installer/InstallArgs.h"
#include "installer/InstallConstants.h"
#include "installer/InstallLocation.h"
#include "installer/InstallTexts.h"
#include "installer/ZPInstallCore.h"
#include "installer/ZPMainFrame.h"
#include "utility/log/logger.h"
#include "utility/system/ScopedWin.h"
#include "utility/system/ufile.h"
#include "utility/system/usystem.h"
#include "utility/thread/global.h"
#include "windowkit/UIManager.h"
#include "windowkit/UIZipResource.h"

#include <windows.h>
#include <objbase.h>

using utility::logger;

namespace {

const wchar_t kInstanceMutex[] = L"{FD298827-F5DF-4FB7-9B79-3A77F0BE59F0}";

void openLog() {
    const std::wstring folder = utility::ufile::appdataDir() + L"\\Morlex\\assistant\\log";
    utility::ufile::makeDir(folder);
    utility::global::initLogFile(folder + L"\\zpassistant_install.log");
}

void run(const std::wstring& commandLine) {
    InstallArgs args;
    args.path = InstallLocation::defaultInstallFolder();
    ZPInstallCore core(args.path);

    utility::ScopedHandle instance(utility::usystem::createMutex(kInstanceMutex, false, true));
    if (!instance) {
        logger::doLog(logger::kPerf, L"install is already exist");
        auto quit = [] { PostQuitMessage(0); };
        msg::showMessageBox(nullptr, texts::kAlreadyRunning, texts::kInstallError, msg::okButton(quit), quit);
        windowkit::CPaintManagerUI::MessageLoop();
        return;
    }

    logger::doLog(logger::kPerf, L"lpcmdLine = %s", commandLine.c_str());
    args.parse(commandLine, args.path, InstallLocation::registeredFolder());
    core.setInstallFolder(args.path);

    logger::doLog(logger::kPerf, L"show main frame");
    ZPMainFrame frame(core, args);
    if (!frame.Create(nullptr, L"install_MainWindow", WS_POPUPWINDOW, 0)) {
        logger::doLog(logger::kError, L"main frame not created, lastError = %d", static_cast<int>(GetLastError()));
        return;
    }
    frame.CenterWindow();
    const bool unattended = args.silent || args.fromUpdate;
    if (!unattended)
        frame.ShowWindow(true, true);
    core.setUI(new ZPInstallTransferToUI(frame.GetHWND()));

    if (args.fromUpdate) {
        core.setFromUpdate(true);
        logger::doLog(logger::kPerf, L"from update");
    }
    if (unattended) {
        logger::doLog(logger::kPerf, L"kill main");
        InstallLocation::killProcess(kAssistantExe);
        logger::doLog(logger::kPerf, L"kill update");
        InstallLocation::killProcess(kUpdaterExe);
        logger::doLog(logger::kPerf, L"start install");
        frame.startUnattended();
    } else {
        core.startCheck();
    }
    windowkit::CPaintManagerUI::MessageLoop();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
    utility::usystem::restrictLibrarySearch();
    windowkit::CPaintManagerUI::SetInstance(instance);
    windowkit::CPaintManagerUI::SetResourcePath(utility::ufile::applicationDir() + L"install_skin");
    windowkit::CZipResource::Register();
    msg::MessageBoxWindow::setResourceId(ZPMainFrame::kSkinResourceId);
    if (FAILED(CoInitialize(nullptr))) {
        MessageBoxW(nullptr, texts::kStartError, texts::kCoInitializeFailed, MB_OK);
        return 1;
    }
    utility::global::init();
    openLog();
    logger::doLog(logger::kPerf, L"*****************************************************install start"
                     L"********************************");
    logger::doLog(logger::kPerf, L"zpassistant install start");
    run(commandLine ? commandLine : L"");
    CoUninitialize();
    utility::global::closeLog();
    return 0;
}
