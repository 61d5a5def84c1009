// Prints the working set of every running process with the given program
// name, as the system reports it (GetProcessMemoryInfo). Used by
// scripts/bench-memory.sh; not a test.
//   zpbench_workingset.exe NAME.exe
#include <windows.h>

#include <psapi.h>
#include <stdio.h>
#include <tlhelp32.h>
#include <wchar.h>

#include "utility/system/ScopedWin.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        fwprintf(stderr, L"usage: zpbench_workingset NAME.exe\n");
        return 2;
    }
    utility::ScopedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) {
        fwprintf(stderr, L"process snapshot failed, error = %lu\n", GetLastError());
        return 1;
    }
    int found = 0;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
        if (_wcsicmp(entry.szExeFile, argv[1]) != 0)
            continue;
        utility::ScopedHandle process(
            OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, entry.th32ProcessID));
        PROCESS_MEMORY_COUNTERS counters = {};
        counters.cb = sizeof(counters);
        if (!process || !GetProcessMemoryInfo(process.get(), &counters, sizeof(counters))) {
            fwprintf(stderr, L"%ls: no memory figures, error = %lu\n", argv[1], GetLastError());
            continue;
        }
        wprintf(L"%ls pid %lu working set %.1f MiB peak %.1f MiB\n", argv[1], entry.th32ProcessID,
                counters.WorkingSetSize / 1048576.0, counters.PeakWorkingSetSize / 1048576.0);
        ++found;
    }
    return found > 0 ? 0 : 1;
}
