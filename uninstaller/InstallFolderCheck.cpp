/*
 * Decides whether a folder may be handed to the uninstaller's deletion. The path is first
 * normalized, and each later test works on that one form, so short names, relative parts and
 * trailing backslashes cannot make two spellings of a folder look different. The tests then refuse
 * links, roots, folders that hold a system folder and folders inside the Windows folder, before
 * the product's programs are looked for. The first refusal is logged and ends the check.
 */
#include "uninstaller/InstallFolderCheck.h"

#include <windows.h>
#include <shlobj.h>

#include <vector>

#include "uninstaller/UninstallLog.h"

namespace {

// The programs every install folder holds. The registered folder alone
// proves nothing: HKCU can be changed without elevation.
const wchar_t* const kProductFiles[] = {L"zpmarket.exe", L"zputility.dll", L"zpmkuninst.exe"};

bool isFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Equal, or b lies inside a.
bool contains(const std::wstring& a, const std::wstring& b) {
    // The character after the shared prefix must be a backslash, or a sibling would pass as a
    // child. With a = "C:\Users" (8 characters), "C:\Users\x" has a backslash at index 8 and
    // counts, while "C:\Users2" has "2" there and does not.
    if (b.size() < a.size() || !samePath(a, b.substr(0, a.size())))
        return false;
    return b.size() == a.size() || b[a.size()] == L'\\';
}

std::vector<std::wstring> protectedFolders() {
    static const int ids[] = {
        CSIDL_WINDOWS,       CSIDL_SYSTEM,          CSIDL_PROGRAM_FILES,    CSIDL_PROGRAM_FILESX86,
        CSIDL_PROGRAM_FILES_COMMON, CSIDL_PROGRAM_FILES_COMMONX86, CSIDL_PROFILE, CSIDL_APPDATA,
        CSIDL_LOCAL_APPDATA, CSIDL_COMMON_APPDATA, CSIDL_DESKTOPDIRECTORY, CSIDL_PERSONAL,
        CSIDL_PROGRAMS,      CSIDL_STARTMENU,
    };
    std::vector<std::wstring> folders;
    for (int id : ids) {
        wchar_t path[MAX_PATH] = {};
        // A folder that Windows cannot locate is left out of the list and does not fail the check.
        if (SUCCEEDED(SHGetFolderPathW(nullptr, id, nullptr, SHGFP_TYPE_CURRENT, path))) {
            const std::wstring folder = normalizeFolder(path);
            if (!folder.empty())
                folders.push_back(folder);
        }
    }
    return folders;
}

// "X:" and "\\server\share" have nothing above them.
bool isRoot(const std::wstring& folder) {
    if (folder.size() <= 2)
        return true;
    if (folder.compare(0, 2, L"\\\\") == 0) {
        // The search starts behind the two leading backslashes. "\\server\share" has one more
        // backslash and is a root; "\\server\share\app" has two more and is not.
        const size_t share = folder.find(L'\\', 2);
        return share == std::wstring::npos || folder.find(L'\\', share + 1) == std::wstring::npos;
    }
    return folder.find(L'\\') == std::wstring::npos;
}

}  // namespace

bool samePath(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

std::wstring normalizeFolder(const std::wstring& folder) {
    if (folder.empty())
        return std::wstring();
    wchar_t full[MAX_PATH * 2] = {};
    // A result of the buffer size or more means the path did not fit, so it is refused like a
    // failure.
    DWORD n = GetFullPathNameW(folder.c_str(), MAX_PATH * 2, full, nullptr);
    if (n == 0 || n >= MAX_PATH * 2)
        return std::wstring();
    wchar_t longPath[MAX_PATH * 2] = {};
    // Short names such as "PROGRA~1" are expanded here, since samePath compares text only. The
    // call also fails for a path that does not exist.
    n = GetLongPathNameW(full, longPath, MAX_PATH * 2);
    if (n == 0 || n >= MAX_PATH * 2)
        return std::wstring();
    const DWORD attributes = GetFileAttributesW(longPath);
    // INVALID_FILE_ATTRIBUTES has the directory bit set too, so a failed query needs its own test.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::wstring();
    std::wstring result(longPath);
    while (!result.empty() && result.back() == L'\\')
        result.pop_back();
    return result;
}

bool isProductInstallFolder(const std::wstring& folder) {
    const std::wstring candidate = normalizeFolder(folder);
    if (candidate.empty()) {
        uninstlog::log(L"install folder check: [%s] is not a folder.", folder.c_str());
        return false;
    }
    // A link in place of the folder would hand its target to the deletion.
    if (GetFileAttributesW(candidate.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) {
        uninstlog::log(L"install folder check: [%s] is a link.", candidate.c_str());
        return false;
    }
    if (isRoot(candidate)) {
        uninstlog::log(L"install folder check: [%s] is a drive root.", candidate.c_str());
        return false;
    }
    const std::vector<std::wstring> guarded = protectedFolders();
    for (const std::wstring& system : guarded) {
        // Here the candidate is the outer folder: "C:\Program Files" is refused, a folder below it
        // passes.
        if (contains(candidate, system)) {
            uninstlog::log(L"install folder check: [%s] holds the system folder [%s].", candidate.c_str(),
                           system.c_str());
            return false;
        }
    }
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    const std::wstring windowsFolder = normalizeFolder(windows);
    // The reverse direction, for the Windows folder alone: nothing below it is accepted either.
    if (!windowsFolder.empty() && contains(windowsFolder, candidate)) {
        uninstlog::log(L"install folder check: [%s] lies in the Windows folder.", candidate.c_str());
        return false;
    }
    for (const wchar_t* name : kProductFiles) {
        if (!isFile(candidate + L"\\" + name)) {
            uninstlog::log(L"install folder check: [%s] does not hold %s.", candidate.c_str(), name);
            return false;
        }
    }
    return true;
}
