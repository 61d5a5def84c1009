/*
 * Connects the optional crash reporting library by looking up its exports at run time, so the
 * program also starts without it. The calls build on each other: initialise, switch the report
 * window setting, then pass the path of the running program.
 */
#include "assistant/app/CrashReporter.h"

#include <windows.h>

#include <string>

#include "utility/system/ufile.h"
#include "utility/system/usystem.h"

namespace crashreporter {

namespace {

// The calling convention and parameters must match the library's exports; a mismatch would corrupt
// the stack.
typedef void(__cdecl* InitBugReportFn)(const wchar_t*, const wchar_t*, const wchar_t*);
typedef void(__cdecl* SetShowReportUIFn)(int);
typedef void(__cdecl* SetRestartExePathFn)(const wchar_t*);

}  // namespace

void load() {
    std::wstring path = utility::ufile::applicationDir() + L"crashreport.dll";
    // With a full path, this flag makes Windows look for the library's own dependencies in its
    // folder.
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module)
        return;
    auto initBugReport = utility::usystem::procAddress<InitBugReportFn>(module, "InitBugReport");
    if (!initBugReport)
        return;
    initBugReport(L"zpassistant", L"1.0", L"zpassistant");

    auto setShowReportUI = utility::usystem::procAddress<SetShowReportUIFn>(module, "SetShowReportUI");
    if (!setShowReportUI)
        return;
    setShowReportUI(1);

    auto setRestartExePath = utility::usystem::procAddress<SetRestartExePathFn>(module, "SetRestartExePath");
    if (!setRestartExePath)
        return;
    wchar_t exePath[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exePath, MAX_PATH);
    setRestartExePath(exePath);
}

}  // namespace crashreporter
