// The crash reporter "crashreport.dll". InitBugReport installs a filter for
// unhandled exceptions that leaves a report in "%APPDATA%\Morlex2\crash": a
// minidump and the last lines of the program's log, named after the program,
// the time of the crash and the process. SetShowReportUI adds a notice to the
// user, SetRestartExePath a restart of the program, never into a loop.
#include <windows.h>
#include <dbghelp.h>

#include <string>

#include "tools/crashreport/reports.h"
#include "utility/log/logger.h"
#include "utility/system/ScopedWin.h"
#include "utility/system/process.h"
#include "utility/system/ufile.h"
#include "utility/system/usystem.h"

namespace {

using utility::logger;
using utility::ScopedHandle;

typedef BOOL(WINAPI* MiniDumpWriteDumpFn)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                                          PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);

const size_t kLogLines = 200;
const size_t kKeptReports = 10;

// Set up once, on the thread that calls the exports, before any crash.
std::wstring g_appName;
std::wstring g_crashDir;
std::wstring g_logPath;
std::wstring g_restartPath;
bool g_showUI = false;
MiniDumpWriteDumpFn g_writeDump = nullptr;
ScopedHandle g_crashEvent;
ScopedHandle g_doneEvent;
ScopedHandle g_reportThread;
DWORD g_reportThreadId = 0;

// Handed from the faulting thread to the report thread.
LONG g_crashing = 0;
EXCEPTION_POINTERS* g_exception = nullptr;
DWORD g_faultingThreadId = 0;

std::wstring hex(ULONGLONG value, int digits) {
    wchar_t text[24] = {};
    swprintf(text, 24, L"0x%0*llX", digits, value);
    return text;
}

// "zpmarket.exe+0x1a2b", or the bare address outside every module.
std::wstring describeAddress(void* address) {
    HMODULE module = nullptr;
    wchar_t path[MAX_PATH] = {};
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<const wchar_t*>(address), &module) ||
        !GetModuleFileNameW(module, path, MAX_PATH))
        return hex(reinterpret_cast<ULONG_PTR>(address), sizeof(void*) * 2);
    const std::wstring name(path);
    return name.substr(name.find_last_of(L"\\/") + 1) + L"+" +
           hex(reinterpret_cast<ULONG_PTR>(address) - reinterpret_cast<ULONG_PTR>(module), 1);
}

// The thread that writes the dump would only show this code; it is left out.
BOOL CALLBACK chooseDumpContent(void*, const PMINIDUMP_CALLBACK_INPUT input, PMINIDUMP_CALLBACK_OUTPUT) {
    switch (input->CallbackType) {
    case IncludeThreadCallback:
        return input->IncludeThread.ThreadId != GetCurrentThreadId();
    case IncludeModuleCallback:
    case ModuleCallback:
    case ThreadCallback:
    case ThreadExCallback:
        return TRUE;
    default:  // no memory beyond the dump type's, no cancelling
        return FALSE;
    }
}

bool writeDump(const std::wstring& path) {
    ScopedHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!file) {
        logger::doLog(logger::kError, L"crash report: creating %s failed, error = %d", path.c_str(), GetLastError());
        return false;
    }
    MINIDUMP_EXCEPTION_INFORMATION exception = {g_faultingThreadId, g_exception, FALSE};
    MINIDUMP_CALLBACK_INFORMATION callback = {chooseDumpContent, nullptr};
    if (!g_writeDump(GetCurrentProcess(), GetCurrentProcessId(), file.get(), MiniDumpNormal, &exception, nullptr,
                     &callback)) {
        logger::doLog(logger::kError, L"crash report: MiniDumpWriteDump failed, error = %d", GetLastError());
        file.reset();
        DeleteFileW(path.c_str());
        return false;
    }
    return true;
}

void showNotice(const std::wstring& what, const std::wstring& dump, bool restart) {
    std::wstring text = L"程序遇到严重错误，已停止运行。\n\n" + what + L"\n\n";
    text += dump.empty() ? L"错误报告未能保存。" : L"错误报告已保存在：\n" + dump;
    if (restart)
        text += L"\n\n程序将自动重新启动。";
    MessageBoxW(nullptr, text.c_str(), L"错误报告", MB_OK | MB_ICONERROR | MB_TOPMOST | MB_SETFOREGROUND);
}

void writeReport() {
    const EXCEPTION_RECORD& record = *g_exception->ExceptionRecord;
    const std::wstring what =
        L"错误代码 " + hex(record.ExceptionCode, 8) + L"，位置 " + describeAddress(record.ExceptionAddress);

    // A program that crashes within a minute of its restart is not restarted
    // again: the time counts from the end of the last crash's handling, which
    // the user may have kept waiting in the notice.
    const bool restart = !g_restartPath.empty() &&
                         !crashreport::withinAMinuteOfLastCrash(g_crashDir, crashreport::systemTimeNow());

    SYSTEMTIME local;
    GetLocalTime(&local);
    wchar_t stamp[64] = {};
    swprintf(stamp, 64, L"_%04u%02u%02u-%02u%02u%02u-%03u_%lu", local.wYear, local.wMonth, local.wDay, local.wHour,
             local.wMinute, local.wSecond, local.wMilliseconds, GetCurrentProcessId());
    const std::wstring report = g_crashDir + L"\\" + g_appName + stamp;
    utility::ufile::makeDir(g_crashDir);
    const bool dumped = writeDump(report + L".dmp");
    crashreport::copyLogTail(g_logPath, report + L".log", kLogLines);

    crashreport::pruneReports(g_crashDir, crashreport::systemTimeNow(), kKeptReports);
    logger::doLog(logger::kError, L"crash: %s, report %s, restart = %d", what.c_str(), report.c_str(), restart);

    if (g_showUI)
        showNotice(what, dumped ? report + L".dmp" : std::wstring(), restart);
    crashreport::noteCrashHandled(g_crashDir, crashreport::systemTimeNow());
    if (restart)
        ScopedHandle restarted(utility::process::createProcess(g_restartPath, L"", true));
}

// Started with the reporter and idle until a crash: a thread of its own has a
// whole stack after a stack overflow, needs no loader lock to start, and gives
// MiniDumpWriteDump the faulting thread's state through the exception, as its
// documentation asks for a dump of the own process.
DWORD WINAPI reportThread(void*) {
    WaitForSingleObject(g_crashEvent.get(), INFINITE);
    writeReport();
    SetEvent(g_doneEvent.get());
    return 0;
}

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* exception) {
    const DWORD code = exception->ExceptionRecord->ExceptionCode;
    if (InterlockedExchange(&g_crashing, 1) != 0) {
        // The report thread itself failed: end without a report. Any other
        // thread waits for the report under way, which ends the process.
        if (GetCurrentThreadId() == g_reportThreadId)
            TerminateProcess(GetCurrentProcess(), code);
        Sleep(INFINITE);
    }
    g_exception = exception;
    g_faultingThreadId = GetCurrentThreadId();
    SetEvent(g_crashEvent.get());
    HANDLE ends[] = {g_doneEvent.get(), g_reportThread.get()};
    WaitForMultipleObjects(2, ends, FALSE, INFINITE);
    // Nothing of the broken process runs any more: no unload code, no
    // debugger, and the restarted copy finds no earlier instance for long.
    TerminateProcess(GetCurrentProcess(), code);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

extern "C" {

// The version and the id are not needed: the dump's module list names every
// image with its version.
__declspec(dllexport) void __cdecl InitBugReport(const wchar_t* appName, const wchar_t*, const wchar_t*) {
    if (g_reportThread || !appName || !*appName)
        return;
    const std::wstring appdata = utility::ufile::appdataDir();
    MiniDumpWriteDumpFn writeDump = utility::usystem::procAddress<MiniDumpWriteDumpFn>(
        utility::usystem::loadSystemLibrary(L"dbghelp.dll"), "MiniDumpWriteDump");
    if (appdata.empty() || !writeDump) {
        logger::doLog(logger::kError, L"crash report: no application data folder or dbghelp, error = %d",
                      GetLastError());
        return;
    }
    g_appName = appName;
    g_crashDir = appdata + L"\\Morlex2\\crash";
    g_logPath = appdata + L"\\Morlex2\\log\\" + g_appName + L".log";
    g_writeDump = writeDump;
    g_crashEvent.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    g_doneEvent.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (g_crashEvent && g_doneEvent)
        g_reportThread.reset(CreateThread(nullptr, 0, reportThread, nullptr, 0, &g_reportThreadId));
    if (!g_reportThread) {
        logger::doLog(logger::kError, L"crash report: no report thread, error = %d", GetLastError());
        return;
    }
    crashreport::pruneReports(g_crashDir, crashreport::systemTimeNow(), kKeptReports);
    SetUnhandledExceptionFilter(onUnhandledException);
}

__declspec(dllexport) void __cdecl SetShowReportUI(int show) {
    g_showUI = show != 0;
}

__declspec(dllexport) void __cdecl SetRestartExePath(const wchar_t* path) {
    g_restartPath = path ? path : L"";
}
}
