/*
 * Finds, checks and completes the install folder, and ends running programs so that their files
 * can be replaced. The default folder comes from the registry or else lies on the fixed drive with
 * the most usable space. Typed text goes through applyInstallFolder, which tidies it only after
 * isValidPath has accepted it. Both process functions look programs up by name through
 * processesNamed, and killProcess also waits for those it ended. No state is kept between calls.
 */
#include "installer/InstallLocation.h"

#include "installer/InstallConstants.h"
#include "utility/log/logger.h"
#include "utility/system/RegKey.h"
#include "utility/system/ScopedWin.h"

#include <windows.h>
#include <tlhelp32.h>
#include <winioctl.h>

#include <algorithm>
#include <cwctype>
#include <vector>

namespace {

void replaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to) {
    // The search resumes behind the inserted text, so a replacement is not itself replaced. One
    // pass thus turns four backslashes into two, which is why collapseSeparators repeats it.
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// "\\" shrinks to "\" until none is left.
void collapseSeparators(std::wstring& text) {
    while (text.find(L"\\\\") != std::wstring::npos)
        replaceAll(text, L"\\\\", L"\\");
}

std::wstring trimBlanks(const std::wstring& text) {
    const size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos)
        return std::wstring();
    return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

std::wstring trimChar(const std::wstring& text, wchar_t c) {
    const size_t first = text.find_first_not_of(c);
    if (first == std::wstring::npos)
        return std::wstring();
    return text.substr(first, text.find_last_not_of(c) - first + 1);
}

bool freeBytes(const std::wstring& path, ULARGE_INTEGER& available) {
    // Three characters make the drive root, such as D:\, so the folder itself need not exist yet.
    // The figure asked for is what the calling user may use, which a quota can lower.
    const std::wstring root = path.substr(0, 3);
    return GetDiskFreeSpaceExW(root.c_str(), &available, nullptr, nullptr) != FALSE;
}

// Removable media and hot-plug drives are no place for a program. A drive
// whose device cannot be opened (no rights to ask) still counts.
bool isRemovableDrive(wchar_t letter) {
    // Gives \\.\D: for the letter D. The device is asked because external disks can report
    // themselves as DRIVE_FIXED; access 0 is enough for the question.
    const std::wstring device = std::wstring(L"\\\\.\\") + letter + L":";
    utility::ScopedHandle volume(CreateFileW(device.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                             OPEN_EXISTING, 0, nullptr));
    if (!volume)
        return false;
    STORAGE_HOTPLUG_INFO info = {};
    DWORD returned = 0;
    // Unlike a failed open, a device that opens but can't answer counts as removable, and its
    // drive is passed over.
    if (!DeviceIoControl(volume.get(), IOCTL_STORAGE_GET_HOTPLUG_INFO, nullptr, 0, &info, sizeof(info), &returned,
                         nullptr))
        return true;
    return info.MediaRemovable || info.DeviceHotplug;
}

double usableMegabytes(const std::wstring& drive) {
    wchar_t fsName[MAX_PATH + 1] = {};
    // A file system other than FAT32 or NTFS counts as no space, which rules the drive out. If the
    // file system can't be read, the free space still counts.
    if (GetVolumeInformationW(drive.c_str(), nullptr, 0, nullptr, nullptr, nullptr, fsName, MAX_PATH + 1)) {
        const std::wstring fs = fsName;
        if (fs != L"FAT32" && fs != L"NTFS")
            return 0;
    }
    return InstallLocation::freeMegabytes(drive);
}

// The ids of the processes running the executable name (any letter case).
// The process list names each process's executable; nothing needs to be
// opened, so no privilege is raised to look at other users' processes.
std::vector<DWORD> processesNamed(const std::wstring& exeName) {
    std::vector<DWORD> ids;
    utility::ScopedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) {
        utility::logger::doLog(utility::logger::kError, L"process snapshot failed, lastError = %d", static_cast<int>(GetLastError()));
        return ids;
    }
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
        // Only the file name is compared, so a program of that name in another folder matches too.
        if (_wcsicmp(entry.szExeFile, exeName.c_str()) == 0)
            ids.push_back(entry.th32ProcessID);
    }
    return ids;
}

// How long ended processes get to let go of their files.
const DWORD kEndWaitMs = 5000;

}  // namespace

std::wstring InstallLocation::maxFreeSpaceDrive() {
    wchar_t drives[512] = {};
    const DWORD length = GetLogicalDriveStringsW(511, drives);
    if (length == 0 || length > 511)
        return std::wstring();
    std::wstring best;
    double bestSpace = 0;
    for (const wchar_t* d = drives; *d; d += wcslen(d) + 1) {
        const std::wstring drive = d;
        if (GetDriveTypeW(drive.c_str()) != DRIVE_FIXED || isRemovableDrive(drive[0]))
            continue;
        const double space = usableMegabytes(drive);
        // Strictly greater, starting from 0: on a tie the earlier drive stays, and a drive with no
        // usable space is not taken.
        if (space > bestSpace) {
            bestSpace = space;
            best = drive;
        }
    }
    return best;
}

std::wstring InstallLocation::registeredFolder() {
    std::wstring folder;
    utility::RegKey key;
    const long opened = key.RegRegOpen(HKEY_CURRENT_USER, kProductRegKeyA,
                                       KEY_READ | KEY_WRITE | KEY_CREATE_SUB_KEY | KEY_WOW64_64KEY);
    utility::logger::doLog(utility::logger::kPerf, L"open reg lastError = %d", static_cast<int>(opened));
    if (opened == ERROR_SUCCESS) {
        // Read wide: the folder may hold letters of no ANSI code page.
        const long read = key.RegRead(L"InstallDir", folder);
        utility::logger::doLog(utility::logger::kPerf, L"read reg lastError = %d", static_cast<int>(read));
        utility::logger::doLog(utility::logger::kPerf, L"get install Path from reg: %s", folder.c_str());
        key.RegRegClose();
    }
    return folder;
}

std::wstring InstallLocation::defaultInstallFolder() {
    std::wstring folder = registeredFolder();
    if (folder.empty()) {
        folder = maxFreeSpaceDrive() + L"Morlex" + L"\\assistant\\";
        utility::logger::doLog(utility::logger::kPerf, L"get install path from MaxFreeSpace: %s", folder.c_str());
    }
    return folder;
}

double InstallLocation::freeMegabytes(const std::wstring& path) {
    ULARGE_INTEGER available = {};
    if (path.size() < 3 || !freeBytes(path, available))
        return 0;
    // The factor is 1 / 1048576, so 1073741824 bytes give 1024.
    return static_cast<double>(available.QuadPart) * 9.5367431640625e-7;
}

bool InstallLocation::isValidPath(const std::wstring& path) {
    std::wstring p = path;
    std::transform(p.begin(), p.end(), p.begin(), [](wchar_t c) { return static_cast<wchar_t>(towlower(c)); });
    replaceAll(p, L"/", L"\\");
    collapseSeparators(p);
    p = trimBlanks(trimChar(p, L'\\'));
    if (p.size() < 3)
        return false;
    ULARGE_INTEGER available = {};
    if (!freeBytes(p, available) || available.QuadPart == 0)
        return false;
    // The drive part is cut off first because its colon is among the characters refused in the
    // rest.
    const std::wstring rest = trimBlanks(p.substr(3));
    if (rest.find_first_of(L"/:*?\"<>|") != std::wstring::npos)
        return false;
    // Every folder name before a separator must hold more than blanks.
    size_t start = 0;
    for (size_t sep = rest.find(L'\\'); sep != std::wstring::npos; sep = rest.find(L'\\', start)) {
        if (trimBlanks(rest.substr(start, sep - start)).empty())
            return false;
        start = sep + 1;
    }
    return true;
}

std::wstring InstallLocation::applyInstallFolder(const std::wstring& current, const std::wstring& text) {
    if (text == current)
        return current;
    std::wstring folder = text;
    const bool driveRoot = (folder.size() == 3 && folder[1] == L':' && (folder[2] == L'\\' || folder[2] == L'/'));
    if (driveRoot)
        folder += L"assistant";
    if (isValidPath(folder)) {
        replaceAll(folder, L"/", L"\\");
        collapseSeparators(folder);
        folder = trimBlanks(folder);
        if (folder.empty() || folder.back() != L'\\')
            folder += L'\\';
        if (folder.find(L"assistant") == std::wstring::npos)
            folder += L"assistant";
    }
    return folder;
}

bool InstallLocation::isProcessRunning(const std::wstring& exeName) {
    // A failed snapshot also gives an empty list and so reads as not running; only the log tells
    // the two apart.
    return !processesNamed(exeName).empty();
}

void InstallLocation::killProcess(const std::wstring& exeName) {
    // Ended here rather than by taskkill, which does not find every running
    // process (Wine's answers "not found" for them in a 32-bit prefix).
    const DWORD self = GetCurrentProcessId();
    // Keeps the handles open so that the processes can be waited for below; SYNCHRONIZE is the
    // right that this wait needs.
    std::vector<utility::ScopedHandle> ending;
    for (DWORD id : processesNamed(exeName)) {
        // Keeps the caller from ending itself when it runs under the same name.
        if (id == self)
            continue;
        utility::ScopedHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id));
        if (!process || !TerminateProcess(process.get(), 1)) {
            utility::logger::doLog(utility::logger::kError, L"ending %s (process %u) failed, lastError = %d",
                                   exeName.c_str(), static_cast<unsigned>(id), static_cast<int>(GetLastError()));
            continue;
        }
        ending.push_back(std::move(process));
    }
    // Terminating only starts the end; the caller writes over the program's
    // files next, so wait until they are let go, within a bound.
    const DWORD start = GetTickCount();
    for (const utility::ScopedHandle& process : ending) {
        // All processes share one limit: if the first takes 3000 ms, 2000 remain for the next, and
        // once 5000 are spent the others are only polled. The unsigned subtraction stays right
        // when the tick count wraps.
        const DWORD spent = GetTickCount() - start;
        const DWORD left = spent < kEndWaitMs ? kEndWaitMs - spent : 0;
        const DWORD result = WaitForSingleObject(process.get(), left);
        if (result != WAIT_OBJECT_0)
            utility::logger::doLog(utility::logger::kError, L"%s (process %u) did not end, wait = %u, lastError = %d",
                                   exeName.c_str(), static_cast<unsigned>(GetProcessId(process.get())),
                                   static_cast<unsigned>(result), static_cast<int>(GetLastError()));
    }
}
