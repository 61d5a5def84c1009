// Starts a program and prints the milliseconds until its top-level window of
// the given class is visible with nothing left to paint, then closes it:
//   zpbench_startwatch.exe CLASS "PROGRAM" [ARGUMENTS]
#include <windows.h>

#include <stdio.h>

#include <string>

#include "tests/bench/processwindow.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 3)
        return 2;
    std::wstring commandLine = L"\"" + std::wstring(argv[2]) + L"\"";
    for (int i = 3; i < argc; ++i)
        commandLine += L" " + std::wstring(argv[i]);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return 3;
    HWND found = nullptr;
    for (int i = 0; i < 30000; ++i) {
        found = visibleWindowOf(pi.dwProcessId, argv[1]);
        // Visible and no region left to paint: the first picture is up.
        if (found && !GetUpdateRect(found, nullptr, FALSE))
            break;
        found = nullptr;
        Sleep(1);
    }
    QueryPerformanceCounter(&now);
    const double ms = (now.QuadPart - start.QuadPart) * 1000.0 / frequency.QuadPart;
    int result = 0;
    if (found) {
        printf("%.1f\n", ms);
        PostMessageW(found, WM_CLOSE, 0, 0);
    } else {
        result = 1;
    }
    if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0)
        TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return result;
}
