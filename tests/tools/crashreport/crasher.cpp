// A program that crashes under the crash reporter beside it, as the assistant
// sets it up. Each run logs "line 1" to "line 300" to
// %APPDATA%\Morlex2\log\zptest_crasher.log, appends "PID TID" (the process and
// the faulting thread) to the file named by ZPTEST_CRASH_RUNS, then writes
// through a null pointer. ZPTEST_CRASH_UI=1 turns the notice on,
// ZPTEST_CRASH_RESTART=1 the restart; the restarted copy inherits both.
#include <windows.h>

#include <string>

#include "utility/log/logger.h"
#include "utility/system/ufile.h"
#include "utility/system/usystem.h"
#include "utility/thread/global.h"

namespace {

typedef void(__cdecl* InitBugReportFn)(const wchar_t*, const wchar_t*, const wchar_t*);
typedef void(__cdecl* SetShowReportUIFn)(int);
typedef void(__cdecl* SetRestartExePathFn)(const wchar_t*);

bool isSet(const wchar_t* name) {
    wchar_t value[8] = {};
    return GetEnvironmentVariableW(name, value, 8) && std::wstring(value) == L"1";
}

void recordRun() {
    wchar_t path[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"ZPTEST_CRASH_RUNS", path, MAX_PATH))
        return;
    HANDLE h = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
    std::string line = std::to_string(GetCurrentProcessId()) + " " + std::to_string(GetCurrentThreadId()) + "\n";
    DWORD n = 0;
    WriteFile(h, line.data(), static_cast<DWORD>(line.size()), &n, nullptr);
    CloseHandle(h);
}

}  // namespace

int wmain() {
    using utility::logger;
    utility::global::init();
    utility::global::initLogFile(utility::ufile::appdataDir() + L"\\Morlex2\\log\\zptest_crasher.log");
    for (int i = 1; i <= 300; ++i)
        logger::doLog(logger::kPerf, L"line %d", i);
    utility::global::closeLog();
    recordRun();

    HMODULE reporter = LoadLibraryExW((utility::ufile::applicationDir() + L"crashreport.dll").c_str(), nullptr,
                                      LOAD_WITH_ALTERED_SEARCH_PATH);
    auto initBugReport = utility::usystem::procAddress<InitBugReportFn>(reporter, "InitBugReport");
    auto setShowReportUI = utility::usystem::procAddress<SetShowReportUIFn>(reporter, "SetShowReportUI");
    auto setRestartExePath = utility::usystem::procAddress<SetRestartExePathFn>(reporter, "SetRestartExePath");
    if (!initBugReport || !setShowReportUI || !setRestartExePath)
        return 2;
    initBugReport(L"zptest_crasher", L"1.0", L"zptest_crasher");
    setShowReportUI(isSet(L"ZPTEST_CRASH_UI"));
    if (isSet(L"ZPTEST_CRASH_RESTART")) {
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        setRestartExePath(self);
    }

    volatile int* volatile target = nullptr;
    *target = 1;
    return 0;
}
