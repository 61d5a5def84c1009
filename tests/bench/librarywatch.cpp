// Starts the assistant and measures what a large library costs it: the
// milliseconds to its painted main window and to the log's "init tray icon",
// then, 5 s later, its working set, its peak working set and its thread
// count; closes it afterwards. The log is the assistant's own below
// %APPDATA%. Prints one line:
//   WINDOW_MS TRAY_MS WORKING_SET_MIB PEAK_MIB THREADS
//   zpbench_library.exe "PROGRAM"
#include <windows.h>

#include <psapi.h>
#include <stdio.h>
#include <tlhelp32.h>

#include <string>

#include "tests/bench/processwindow.h"

namespace {

LONGLONG fileSize(const wchar_t* path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data))
        return 0;
    return (static_cast<LONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Whether the log has grown by a line holding text since offset (UTF-16LE);
// a log shorter than offset was started afresh and is read whole.
bool logHas(const wchar_t* path, LONGLONG offset, const wchar_t* text) {
    if (fileSize(path) < offset)
        offset = 0;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER at;
    at.QuadPart = offset & ~1LL;
    SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
    std::wstring content;
    wchar_t buffer[8192];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read >= sizeof(wchar_t))
        content.append(buffer, read / sizeof(wchar_t));
    CloseHandle(file);
    return content.find(text) != std::wstring::npos;
}

int threadCount(DWORD processId) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    int count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == processId)
            ++count;
    }
    CloseHandle(snapshot);
    return count;
}

double msSince(const LARGE_INTEGER& start, const LARGE_INTEGER& frequency) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return (now.QuadPart - start.QuadPart) * 1000.0 / frequency.QuadPart;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2)
        return 2;
    wchar_t appData[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"APPDATA", appData, MAX_PATH))
        return 2;
    const std::wstring logPath = std::wstring(appData) + L"\\Morlex2\\log\\zpassistant.log";
    const wchar_t* log = logPath.c_str();
    const LONGLONG logStart = fileSize(log);
    std::wstring commandLine = L"\"" + std::wstring(argv[1]) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    LARGE_INTEGER frequency, start;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return 3;
    HWND window = nullptr;
    double windowMs = -1;
    double trayMs = -1;
    // Up to ten minutes: a large library on a busy machine takes a while.
    for (int i = 0; trayMs < 0 && msSince(start, frequency) < 600000; ++i) {
        if (windowMs < 0) {
            window = visibleWindowOf(pi.dwProcessId, L"assistantMainWindow");
            // Visible and no region left to paint: the first picture is up.
            if (window && !GetUpdateRect(window, nullptr, FALSE))
                windowMs = msSince(start, frequency);
        }
        if (i % 10 == 0 && logHas(log, logStart, L"\tinit tray icon"))
            trayMs = msSince(start, frequency);
        Sleep(1);
    }
    int result = 1;
    if (trayMs >= 0) {
        Sleep(5000);
        PROCESS_MEMORY_COUNTERS counters{};
        counters.cb = sizeof(counters);
        GetProcessMemoryInfo(pi.hProcess, &counters, sizeof(counters));
        printf("%.0f %.0f %.1f %.1f %d\n", windowMs, trayMs, counters.WorkingSetSize / 1048576.0,
               counters.PeakWorkingSetSize / 1048576.0, threadCount(pi.dwProcessId));
        result = 0;
    }
    if (window)
        PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(pi.hProcess, 20000) != WAIT_OBJECT_0)
        TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return result;
}
