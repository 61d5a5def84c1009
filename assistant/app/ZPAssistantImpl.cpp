#include "assistant/app/ZPAssistantImpl.h"

#include <windows.h>

#include <vector>

#include "assistant/emulator/IPlayerCore.h"
#include "assistant/emulator/IconCache.h"
#include "assistant/emulator/ZPPlayerModel.h"
#include "assistant/games/ZPGameModel.h"
#include "assistant/services/ZPStatics.h"
#include "assistant/ui/ZPMainFrame.h"
#include "assistant/ui/browser/CWebBrowser.h"
#include "utility/log/logger.h"
#include "utility/system/process.h"
#include "utility/system/ufile.h"
#include "utility/system/ustring.h"
#include "utility/system/usystem.h"
#include "utility/thread/global.h"

using utility::logger;

namespace {

typedef void(__cdecl* InitBugReportFn)(const wchar_t*, const wchar_t*, const wchar_t*);
typedef void(__cdecl* SetShowReportUIFn)(int);
typedef void(__cdecl* SetRestartExePathFn)(const wchar_t*);

// The crash reporter is optional: a missing library or export skips the rest.
// The library stays loaded for the whole run.
void loadCrashReporter() {
    std::wstring path = utility::ufile::applicationDir() + L"crashreport.dll";
    HMODULE module = LoadLibraryW(path.c_str());
    if (!module)
        return;
    auto initBugReport = reinterpret_cast<InitBugReportFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "InitBugReport")));
    if (!initBugReport)
        return;
    initBugReport(L"zpassistant", L"1.0", L"zpassistant");

    auto setShowReportUI = reinterpret_cast<SetShowReportUIFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "SetShowReportUI")));
    if (!setShowReportUI)
        return;
    setShowReportUI(1);

    auto setRestartExePath = reinterpret_cast<SetRestartExePathFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "SetRestartExePath")));
    if (!setRestartExePath)
        return;
    wchar_t exePath[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exePath, MAX_PATH);
    setRestartExePath(exePath);
}

// Closes a registry key at the end of its scope.
struct KeyHolder {
    HKEY key = nullptr;
    ~KeyHolder() {
        if (key)
            RegCloseKey(key);
    }
};

// The installed Internet Explorer's "Version"; empty when unreadable.
std::wstring readIEVersion() {
    KeyHolder holder;
    LONG status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Internet Explorer", 0, KEY_READ,
                                &holder.key);
    if (status != ERROR_SUCCESS) {
        logger::doLog(4, L"failed to open key, last error: %d lstatus = %d", GetLastError(), status);
        return std::wstring();
    }
    wchar_t value[130] = {};
    DWORD size = sizeof(value);
    status = RegQueryValueExW(holder.key, L"Version", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
    if (status != ERROR_SUCCESS) {
        logger::doLog(4, L"failed to query key, last error: %d, status:%d", GetLastError(), status);
        return std::wstring();
    }
    return std::wstring(value, wcsnlen(value, size / sizeof(wchar_t)));
}

}  // namespace

const wchar_t ZPAssistantImpl::kIPCName[] = L"{2266E930-7040-4A6B-B7C8-E44663785B9C}";

ZPAssistantImpl* ZPAssistantImpl::instance_ = nullptr;

ZPAssistantImpl::ZPAssistantImpl() = default;

ZPAssistantImpl::~ZPAssistantImpl() = default;

ZPAssistantImpl* ZPAssistantImpl::instance() {
    if (!instance_)
        instance_ = new ZPAssistantImpl;
    return instance_;
}

void ZPAssistantImpl::destroy() {
    delete instance_;
    instance_ = nullptr;
}

bool ZPAssistantImpl::init(const std::wstring& cmdLine) {
    utility::global::init();
    utility::global::initLogFile(utility::ufile::appdataDir() + L"\\Morlex2\\log\\zpassistant.log");

    logger::doLog(5, L"--");
    logger::doLog(5, L"*****************************zpassistant start****************************");
    logger::doLog(5, L"init crash report");
    loadCrashReporter();

    logger::doLog(5, L"static start");
    ZPStatics::instance().start();

    logger::doLog(5, L"cmd line is %s", cmdLine.c_str());
    cmdLine_.parse(cmdLine);

    logger::doLog(5, L"init models");
    IconCache::instance().init();
    logger::doLog(5, L"load data");
    ZPGameModel::instance().load();

    ieVersion_ = registerIENewVersion();

    logger::doLog(5, L"create main");
    showMainFrame(false);

    if (needsElevatedRelaunch()) {
        relaunchElevated(cmdLine);
        return false;
    }
    if (popupExistPwnd()) {
        logger::doLog(5, L"already exit");
        return false;
    }

    logger::doLog(5, L"show main");
    showMainFrame(true);
    if (mainFrame_)
        mainFrame_->selectStartPage(!cmdLine_.apk.empty() || (cmdLine_.fromInstall && cmdLine_.gamePage));

    logger::doLog(5, L"init ipc");
    initIPC();

    logger::doLog(5, L"init tray icon");
    return true;
}

void ZPAssistantImpl::uninit() {
    mutex_.reset();
    ZPStatics::instance().stop();
    // A duplicate instance and one that restarted itself hold a list that the
    // running instance may have changed since: only the running one saves.
    if (saveGameListAtExit_)
        ZPGameModel::instance().save();
    // Its tiles end their downloads before the emulator work stops.
    mainFrame_.reset();
    ZPPlayerModel::instance().stop();
    IconCache::instance().clear();
    logger::doLog(5, L"******************* assistant end *************");
}

void ZPAssistantImpl::showMainFrame(bool show) {
    if (!mainFrame_) {
        auto frame = std::make_unique<ZPMainFrame>(ZPGameModel::instance(), ZPPlayerModel::instance());
        frame->setStartApk(cmdLine_.apk);
        if (!frame->create()) {
            logger::doLog(4, L"main window not created, error = %d", static_cast<int>(GetLastError()));
            return;
        }
        mainFrame_ = std::move(frame);
    }
    mainFrame_->ShowWindow(show, true);
    if (show) {
        utility::usystem::showWndOnTop(mainFrame_->GetHWND());
        // The first picture goes up now, before the first page loads its
        // browser.
        UpdateWindow(mainFrame_->GetHWND());
    }
}

void ZPAssistantImpl::offerToBrowsers(MSG* msg) {
    if (mainFrame_ && mainFrame_->gameCenter().browser())
        mainFrame_->gameCenter().browser()->translateAccelerator(msg);
}

bool ZPAssistantImpl::popupExistPwnd() {
    mutex_.reset(utility::usystem::createMutex(kIPCName, false, true));
    if (mutex_) {
        logger::doLog(5, L"CCmdLine::popupExistPwnd not exist");
        return false;
    }
    saveGameListAtExit_ = false;
    utility::WindowIPC running;
    if (running.open(kIPCName)) {
        // We were started by the user and may take the foreground; pass that
        // right on so the running instance can come to the front.
        AllowSetForegroundWindow(ASFW_ANY);
        running.post(kShowMainMessage, 0, 0);
    }
    logger::doLog(5, L"ZPPlayerManager::popupExistPwnd exist");
    return true;
}

void ZPAssistantImpl::initIPC() {
    if (ipc_.create(kIPCName, this)) {
        // An elevated instance still hears the show request of an unelevated one.
        ipc_.allowMessage(kShowMainMessage);
    }
}

int ZPAssistantImpl::onHandleWindowIPC(unsigned msg, unsigned, long) {
    logger::doLog(5, L"onHandleWindowIPC, msg = %d", msg);
    if (msg == kShowMainMessage)
        showMainFrame(true);
    return 0;
}

std::wstring ZPAssistantImpl::registerIENewVersion() {
    logger::doLog(5, L"registerIENewVersion");
    std::vector<std::wstring> parts;
    utility::ustring::split(parts, readIEVersion(), L".");
    if (parts.empty()) {
        logger::doLog(4, L"registerIENewVersion error");
        return std::wstring();
    }
    int major = _wtoi(parts[0].c_str());
    int minor = parts.size() > 1 ? _wtoi(parts[1].c_str()) : 0;

    DWORD level = 0;
    std::wstring text = L"6.0";
    if (major == 7) {
        level = 7000;
        text = L"7.0";
    } else if (major == 8) {
        level = 8888;
        text = L"8.0";
    } else if (major == 9 && minor < 10) {
        level = 9999;
        text = L"9.0";
    } else if (major == 9 && minor == 10) {
        level = 10001;
        text = L"10.0";
    } else if (major == 9) {
        level = 11001;
        text = L"11.0";
    }
    if (level != 0)
        setIeVersion(L"zpmarket.exe", level);
    logger::doLog(5, L"ie version %d", level);
    return text;
}

bool ZPAssistantImpl::setIeVersion(const std::wstring& valueName, DWORD level) {
    KeyHolder holder;
    LONG status = RegCreateKeyExW(
        HKEY_CURRENT_USER,
        L"SOFTWARE\\Microsoft\\Internet Explorer\\MAIN\\FeatureControl\\FEATURE_BROWSER_EMULATION", 0,
        nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &holder.key, nullptr);
    if (status != ERROR_SUCCESS) {
        logger::doLog(4, L"setIeVersion failed to open key. last error: %d, status = %d", GetLastError(), status);
        return false;
    }
    status = RegSetValueExW(holder.key, valueName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&level),
                            sizeof(level));
    if (status != ERROR_SUCCESS) {
        logger::doLog(4, L"setIeVersion: failed to set key , last error: %d, status:%d", GetLastError(), status);
        return false;
    }
    return true;
}

bool ZPAssistantImpl::needsElevatedRelaunch() const {
    return !cmdLine_.admin && emulatorWantsElevation() && utility::usystem::greaterWin8();
}

// True when no emulator driver is selected, or when the selected driver's
// elevation query asks for an elevated assistant.
bool ZPAssistantImpl::emulatorWantsElevation() const {
    IPlayerCore* driver = ZPPlayerModel::instance().driver();
    return !driver || driver->needsElevation();
}

// The elevated copy gets "--admin" so that it never restarts itself again.
// Whether the restart worked is not known here: this instance leaves anyway.
void ZPAssistantImpl::relaunchElevated(const std::wstring& cmdLine) {
    saveGameListAtExit_ = false;
    std::wstring params = cmdLine + L" --admin";
    logger::doLog(5, L"runwithamdin cmdLine = %s", params.c_str());
    wchar_t exePath[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exePath, MAX_PATH);
    utility::process::shellEx(exePath, params, true, false, 0);
}
