#include "assistant/app/ZPAssistantImpl.h"

#include <windows.h>

#include "utility/log/logger.h"
#include "utility/system/ufile.h"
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

}  // namespace

ZPAssistantImpl* ZPAssistantImpl::instance_ = nullptr;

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

    logger::doLog(5, L"cmd line is %s", cmdLine.c_str());
    cmdLine_.parse(cmdLine);

    logger::doLog(5, L"init models");
    logger::doLog(5, L"load data");

    logger::doLog(5, L"create main");

    logger::doLog(5, L"show main");
    logger::doLog(5, L"init ipc");
    logger::doLog(5, L"init tray icon");
    return true;
}

void ZPAssistantImpl::uninit() {
    logger::doLog(5, L"******************* assistant end *************");
}
