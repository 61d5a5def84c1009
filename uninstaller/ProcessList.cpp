/*
 * Finds running processes through a system snapshot and ends those that match a folder or a name.
 * Both ending functions walk the list with forEachProcess, whose visitor answers true to go on,
 * and both skip the calling process there. A process that cannot be opened is passed over without
 * a report.
 */
#include "uninstaller/ProcessList.h"

#include <tlhelp32.h>

#include "uninstaller/InstallFolderCheck.h"
#include "utility/system/ScopedWin.h"
#include "utility/system/process.h"
#include "utility/system/ufile.h"

void forEachProcess(const std::function<bool(DWORD id, const std::wstring& exeName)>& visit) {
    utility::ScopedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot)
        return;
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless the structure's size is set beforehand.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
        if (!visit(entry.th32ProcessID, entry.szExeFile))
            return;
    }
}

// The image name from the process itself also works across 32 and 64 bits,
// where a module snapshot of the other process fails.
std::wstring processImagePath(DWORD id) {
    utility::ScopedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
    if (!process)
        return std::wstring();
    wchar_t path[MAX_PATH * 2] = {};
    // Goes in as the buffer's size in characters and comes back as the path's length without the
    // terminator.
    DWORD size = MAX_PATH * 2;
    if (!QueryFullProcessImageNameW(process.get(), 0, path, &size))
        return std::wstring();
    return std::wstring(path, size);
}

void endProgramsInFolder(const std::wstring& folder) {
    const DWORD self = GetCurrentProcessId();
    forEachProcess([&](DWORD id, const std::wstring&) {
        // Id 0 is the system's idle process, which cannot be opened.
        if (id == self || id == 0)
            return true;
        const std::wstring path = processImagePath(id);
        if (path.empty() || !samePath(utility::ufile::parentDir(path), folder))
            return true;
        utility::ScopedHandle process(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id));
        // Only a timeout leads to termination; a process that ends within the 500 ms is left to
        // finish by itself.
        if (process && WaitForSingleObject(process.get(), 500) == WAIT_TIMEOUT)
            TerminateProcess(process.get(), 0);
        return true;
    });
}

void endProgramsNamed(const wchar_t* exeName) {
    // The system's own taskkill: this process runs elevated, so never one
    // found through the program's or the current folder.
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    utility::process::execute(std::wstring(system) + L"\\taskkill.exe", std::wstring(L"/F /IM ") + exeName + L" /T",
                              false, 2000);
    const DWORD self = GetCurrentProcessId();
    forEachProcess([&](DWORD id, const std::wstring& name) {
        if (id == self || name != exeName)
            return true;
        utility::ScopedHandle process(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id));
        // TerminateProcess returns before the process is gone, so the wait gives it up to two
        // seconds to disappear.
        if (process && TerminateProcess(process.get(), 0))
            WaitForSingleObject(process.get(), 2000);
        return true;
    });
}
