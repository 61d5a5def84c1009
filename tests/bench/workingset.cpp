// Prints the working set of every running process with the given program
// name, as the system reports it (GetProcessMemoryInfo), and with "threads"
// also each of its threads: id, the module its start routine lies in and
// the name it was given. Used by scripts/bench/memory.sh; not a test.
//   zpbench_workingset.exe NAME.exe [threads]
#include <windows.h>

#include <psapi.h>
#include <stdio.h>
#include <tlhelp32.h>
#include <wchar.h>
#include <winternl.h>

#include "utility/system/ScopedWin.h"

namespace {

using utility::ScopedHandle;

// These two functions are looked up at run time, so the program still starts where
// GetThreadDescription does not exist.
typedef NTSTATUS(WINAPI* QueryThreadFn)(HANDLE, THREADINFOCLASS, PVOID, ULONG, PULONG);
typedef HRESULT(WINAPI* ThreadDescriptionFn)(HANDLE, PWSTR*);
const THREADINFOCLASS kThreadStartAddress = static_cast<THREADINFOCLASS>(9);

// The file name of the module of process holding address, or "?".
void moduleOf(HANDLE process, ULONG_PTR address, wchar_t* name, DWORD chars) {
    // Set first, so that each way out without a match leaves "?" in name.
    wcscpy_s(name, chars, L"?");
    HMODULE modules[512];
    DWORD bytes = 0;
    if (!EnumProcessModules(process, modules, sizeof(modules), &bytes))
        return;
    // EnumProcessModules reports the bytes needed for all modules, which can exceed the array.
    // With 600 modules and 8-byte handles it reports 4800, and the second condition stops the loop
    // at the 512 handles stored.
    for (DWORD i = 0; i < bytes / sizeof(HMODULE) && i < 512; ++i) {
        MODULEINFO info = {};
        if (!GetModuleInformation(process, modules[i], &info, sizeof(info)))
            continue;
        ULONG_PTR base = reinterpret_cast<ULONG_PTR>(info.lpBaseOfDll);
        // The end is exclusive: a module at 0x10000 of size 0x2000 holds 0x10000 to 0x11fff.
        if (address >= base && address < base + info.SizeOfImage) {
            GetModuleBaseNameW(process, modules[i], name, chars);
            return;
        }
    }
}

// Prints one line per thread of pid, then their number. The process handle must allow querying and
// memory reading, which moduleOf needs to list modules.
void listThreads(HANDLE process, DWORD pid) {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    HMODULE kernel = GetModuleHandleW(L"kernelbase.dll");
    auto queryThread = reinterpret_cast<QueryThreadFn>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQueryInformationThread")));
    auto description = reinterpret_cast<ThreadDescriptionFn>(
        reinterpret_cast<void*>(kernel ? GetProcAddress(kernel, "GetThreadDescription") : nullptr));
    ScopedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 entry = {};
    // Thread32First fails unless the structure's size is filled in beforehand.
    entry.dwSize = sizeof(entry);
    int count = 0;
    for (BOOL more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry)) {
        // A thread snapshot covers the whole system whatever process id it is given, so other
        // processes' threads are filtered out here.
        if (entry.th32OwnerProcessID != pid)
            continue;
        ++count;
        // A thread may have ended since the snapshot or refuse access. It is still counted and
        // printed, with "?" as its module and an empty name.
        ScopedHandle thread(OpenThread(THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID));
        // Stays 0 when the query fails, an address that lies in no module, so moduleOf answers
        // "?".
        ULONG_PTR start = 0;
        if (thread && queryThread)
            queryThread(thread.get(), kThreadStartAddress, &start, sizeof(start), nullptr);
        wchar_t module[MAX_PATH];
        moduleOf(process, start, module, MAX_PATH);
        PWSTR name = nullptr;
        // The name is reset on failure, so the LocalFree below gets only a string that
        // GetThreadDescription allocated.
        if (!thread || !description || FAILED(description(thread.get(), &name)))
            name = nullptr;
        wprintf(L"  thread %lu start %ls+0x%llx \"%ls\"\n", entry.th32ThreadID, module,
                static_cast<unsigned long long>(start), name ? name : L"");
        if (name)
            LocalFree(name);
    }
    wprintf(L"  %d threads\n", count);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2 || argc > 3) {
        fwprintf(stderr, L"usage: zpbench_workingset NAME.exe [threads]\n");
        return 2;
    }
    // A third argument other than "threads" is accepted and has no effect.
    bool threads = argc == 3 && _wcsicmp(argv[2], L"threads") == 0;
    ScopedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) {
        fwprintf(stderr, L"process snapshot failed, error = %lu\n", GetLastError());
        return 1;
    }
    int found = 0;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
        // szExeFile is the bare file name, so the argument must come without a folder; case does
        // not matter.
        if (_wcsicmp(entry.szExeFile, argv[1]) != 0)
            continue;
        ScopedHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, entry.th32ProcessID));
        PROCESS_MEMORY_COUNTERS counters = {};
        counters.cb = sizeof(counters);
        // A process that cannot be opened or measured is reported and skipped without being
        // counted. The exit code is 0 once at least one match was measured.
        if (!process || !GetProcessMemoryInfo(process.get(), &counters, sizeof(counters))) {
            fwprintf(stderr, L"%ls: no memory figures, error = %lu\n", argv[1], GetLastError());
            continue;
        }
        wprintf(L"%ls pid %lu working set %.1f MiB peak %.1f MiB\n", argv[1], entry.th32ProcessID,
                counters.WorkingSetSize / 1048576.0, counters.PeakWorkingSetSize / 1048576.0);
        if (threads)
            listThreads(process.get(), entry.th32ProcessID);
        ++found;
    }
    return found > 0 ? 0 : 1;
}
