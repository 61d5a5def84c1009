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

// Returning FALSE ends the enumeration at the first visible window. The flag is set to true and
// otherwise left alone, so the caller has to clear it before each enumeration.
BOOL CALLBACK findVisibleWindow(HWND window, LPARAM found) {
    if (!IsWindowVisible(window))
        return TRUE;
    *reinterpret_cast<bool*>(found) = true;
    return FALSE;
}

// Runs the messages of a box shown on its own until it is gone, whichever way
// it went: its buttons, its close button, or Escape, which answers nothing.
void runUntilBoxCloses() {
    MSG msg{};
    // GetMessageW gives 0 for WM_QUIT and -1 for an error; comparing with > 0 ends the loop on
    // both.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (!windowkit::CPaintManagerUI::TranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // Checked after every message, since no WM_QUIT is needed for the box to go. A hidden
        // window does not count, but another visible one of this thread would keep the loop alive,
        // so this works only before the main frame is shown.
        bool shown = false;
        EnumThreadWindows(GetCurrentThreadId(), findVisibleWindow, reinterpret_cast<LPARAM>(&shown));
        if (!shown)
            break;
    }
}

void openLog() {
    const std::wstring folder = utility::ufile::appdataDir() + L"\\Morlex\\assistant\\log";
    // The folder is made before the log file in it is opened.
    utility::ufile::makeDir(folder);
    utility::global::initLogFile(folder + L"\\zpassistant_install.log");
}

// The exit code of a run that installed nothing. A silent or update run has
// nobody to click a box: each failure ends it with this code and its reason
// in the log.
const int kInstallFailed = 1;

// Locals are destroyed in reverse order: the frame goes before the core it was given, and the
// instance handle is held until the frame is gone.
int run(InstallArgs& args) {
    ZPInstallCore core(args.path);
    const bool unattended = args.silent || args.fromUpdate;

    // An empty handle is taken to mean that another installer is running. A valid one stays open
    // through the message loop.
    utility::ScopedHandle instance(utility::usystem::createMutex(kInstanceMutex, false, true));
    if (!instance) {
        logger::doLog(logger::kPerf, L"install is already exist");
        if (unattended) {
            logger::doLog(logger::kError, L"unattended install failed: another installer is running");
            return kInstallFailed;
        }
        // The main message loop has not started, so the box gets a loop of its own. An attended
        // run then ends with 0, because the box has already told the user.
        msg::showMessageBox(nullptr, texts::kAlreadyRunning, texts::kInstallError, msg::okButton(nullptr));
        runUntilBoxCloses();
        return 0;
    }

    logger::doLog(logger::kPerf, L"show main frame");
    ZPMainFrame frame(core, args);
    // The window is created for unattended runs too, though never shown here: its handle is what
    // the core reports to.
    if (!frame.Create(nullptr, L"install_MainWindow", WS_POPUPWINDOW, 0)) {
        logger::doLog(logger::kError, L"main frame not created, lastError = %d", static_cast<int>(GetLastError()));
        return unattended ? kInstallFailed : 0;
    }
    frame.CenterWindow();
    if (!unattended)
        frame.ShowWindow(true, true);
    // Needs the created window's handle, and comes before either start below so that the core has
    // its receiver when work begins.
    core.setUI(new ZPInstallTransferToUI(frame.GetHWND()));

    if (args.fromUpdate) {
        core.setFromUpdate(true);
        logger::doLog(logger::kPerf, L"from update");
    }
    if (unattended) {
        logger::doLog(logger::kPerf, L"kill main");
        // Windows does not let the image of a running program be overwritten, so both programs are
        // ended before the install starts.
        InstallLocation::killProcess(kAssistantExe);
        logger::doLog(logger::kPerf, L"kill update");
        InstallLocation::killProcess(kUpdaterExe);
        logger::doLog(logger::kPerf, L"start install");
        frame.startUnattended();
    } else {
        // An attended run starts only the check here; whatever follows is driven from the message
        // loop.
        core.startCheck();
    }
    // Returns once the loop gets WM_QUIT. The frame is still in scope, so its result can be read
    // afterwards.
    windowkit::CPaintManagerUI::MessageLoop();
    return frame.failed() ? kInstallFailed : 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
    // Comes first, so that libraries loaded at run time from here on fall under the restricted
    // search.
    utility::usystem::restrictLibrarySearch();
    windowkit::CPaintManagerUI::SetInstance(instance);
    windowkit::CPaintManagerUI::SetResourcePath(utility::ufile::applicationDir() + L"install_skin");
    windowkit::CZipResource::Register();
    msg::MessageBoxWindow::setResourceId(ZPMainFrame::kSkinResourceId);
    utility::global::init();
    openLog();
    logger::doLog(logger::kPerf, L"*****************************************************install start"
                     L"********************************");
    logger::doLog(logger::kPerf, L"zpassistant install start");

    InstallArgs args;
    // The path is filled before parsing, which also receives it together with the registered
    // folder.
    args.path = InstallLocation::defaultInstallFolder();
    logger::doLog(logger::kPerf, L"lpcmdLine = %s", commandLine ? commandLine : L"");
    args.parse(commandLine ? commandLine : L"", args.path, InstallLocation::registeredFolder());

    // Stays the result when COM cannot be started and run() is never reached.
    int exitCode = kInstallFailed;
    const HRESULT com = CoInitialize(nullptr);
    // FAILED lets S_FALSE through, which also has to be balanced by CoUninitialize.
    if (FAILED(com)) {
        logger::doLog(logger::kError, L"CoInitialize failed, hr = 0x%08x", static_cast<unsigned>(com));
        if (!args.silent && !args.fromUpdate)
            MessageBoxW(nullptr, texts::kStartError, texts::kCoInitializeFailed, MB_OK);
    } else {
        // run() has destroyed its core and frame by the time it returns, so COM is still available
        // to them while they are torn down.
        exitCode = run(args);
        CoUninitialize();
    }
    utility::global::closeLog();
    return exitCode;
}
