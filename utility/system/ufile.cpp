#include "utility/system/ufile.h"

#include <windows.h>
#include <shlobj.h>

#include "utility/log/logger.h"
#include "utility/system/ScopedWin.h"

namespace utility {

namespace {

bool isLink(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The path the system resolves an open entry to; empty on failure.
std::wstring finalPath(HANDLE entry) {
    std::wstring path(MAX_PATH, L'\0');
    DWORD n = GetFinalPathNameByHandleW(entry, &path[0], static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
    if (n >= path.size()) {
        path.resize(n);
        n = GetFinalPathNameByHandleW(entry, &path[0], static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
    }
    path.resize(n < path.size() ? n : 0);
    return path;
}

// Opens an entry itself: a link is opened as the link, not as what it points
// to.
ScopedHandle openEntry(const std::wstring& path, DWORD access) {
    return ScopedHandle(CreateFileW(path.c_str(), access,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// Some systems (Wine) open a link as its target whatever the flags say, and
// do not always mark links to files: an entry whose handle resolves anywhere
// but to itself is a link that cannot be removed safely, so it is left alone.
bool isItself(HANDLE entry, const std::wstring& expected, const std::wstring& path) {
    std::wstring actual = finalPath(entry);
    if (!actual.empty() && CompareStringOrdinal(actual.c_str(), static_cast<int>(actual.size()), expected.c_str(),
                                                static_cast<int>(expected.size()), TRUE) == CSTR_EQUAL)
        return true;
    logger::doLog(logger::kError, L"%s resolves to %s, a link that cannot be removed here, left in place", path.c_str(),
                  actual.c_str());
    SetLastError(ERROR_CANT_ACCESS_FILE);
    return false;
}

// Marks the open entry for deletion; it goes when the handle closes. Works on
// the handle, so a read-only flag is cleared on the entry itself.
bool deleteOnClose(HANDLE entry, DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        FILE_BASIC_INFO basic = {};
        DWORD cleared = attributes & ~FILE_ATTRIBUTE_READONLY;
        basic.FileAttributes = cleared ? cleared : FILE_ATTRIBUTE_NORMAL;
        SetFileInformationByHandle(entry, FileBasicInfo, &basic, sizeof(basic));
    }
    FILE_DISPOSITION_INFO disposition = {};
    disposition.DeleteFile = TRUE;
    return SetFileInformationByHandle(entry, FileDispositionInfo, &disposition, sizeof(disposition)) != FALSE;
}

bool removeEntry(const std::wstring& path, DWORD attributes, const std::wstring& expected);

// Removes what the folder holds; folder is the folder's own resolved path.
void removeChildren(const std::wstring& path, const std::wstring& folder) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((path + L"\\*.*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        std::wstring name = data.cFileName;
        if (name != L"." && name != L"..")
            removeEntry(path + L"\\" + name, data.dwFileAttributes, folder + L"\\" + name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

// Removes one entry that must resolve to expected; a folder that is not a
// link is emptied first (each of its entries checked the same way, so a
// folder that is a link after all loses nothing). A link is removed as the
// link, never followed.
bool removeEntry(const std::wstring& path, DWORD attributes, const std::wstring& expected) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !isLink(attributes))
        removeChildren(path, expected);
    // Opened for deletion only now: an open handle with delete access would
    // keep the folder from being listed.
    ScopedHandle entry = openEntry(path, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES);
    if (!entry || !isItself(entry.get(), expected, path))
        return false;
    return deleteOnClose(entry.get(), attributes);
}

}  // namespace

std::wstring ufile::applicationDir() {
    wchar_t path[MAX_PATH] = {};
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return parentDir(std::wstring(path, n));
}

std::wstring ufile::appdataDir() {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path)))
        return std::wstring();
    std::wstring dir(path);
    while (!dir.empty() && (dir.back() == L'\\' || dir.back() == L'/'))
        dir.pop_back();
    return dir;
}

std::wstring ufile::parentDir(const std::wstring& path) {
    std::wstring p = path;
    if (!p.empty() && (p.back() == L'\\' || p.back() == L'/'))
        p.pop_back();
    size_t at = p.rfind(L'\\');
    if (at == std::wstring::npos)
        at = p.rfind(L'/');
    return at == std::wstring::npos ? std::wstring() : p.substr(0, at + 1);
}

bool ufile::pathFileExist(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool ufile::makeDir(const std::wstring& path) {
    if (pathFileExist(path))
        return true;
    int error = SHCreateDirectoryExW(nullptr, path.c_str(), nullptr);
    if (error != ERROR_SUCCESS && error != ERROR_ALREADY_EXISTS) {
        logger::doLog(logger::kError, L"make dir failed! error = %d.", error);
        return false;
    }
    return true;
}

bool ufile::removeDir(const std::wstring& path) {
    wchar_t full[MAX_PATH] = {};
    DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
    std::wstring folder(full, n < MAX_PATH ? n : 0);
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/'))
        folder.pop_back();
    // The lookup also gives the entry's long name; a pattern would find
    // some other entry.
    WIN32_FIND_DATAW data;
    bool plain = !folder.empty() && folder.find_first_of(L"*?") == std::wstring::npos;
    HANDLE find = plain ? FindFirstFileW(folder.c_str(), &data) : INVALID_HANDLE_VALUE;
    if (find == INVALID_HANDLE_VALUE) {
        logger::doLog(logger::kError, L"path (=%s) not exist, delete dir failed!", path.c_str());
        return false;
    }
    FindClose(find);
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        logger::doLog(logger::kError, L"path (=%s) is not a folder, delete dir failed!", path.c_str());
        return false;
    }
    // The folder must resolve to where its parent says it is, so a link given
    // as the folder is removed as a link too, never followed.
    ScopedHandle parent = openEntry(parentDir(folder), FILE_READ_ATTRIBUTES);
    std::wstring expected = parent ? finalPath(parent.get()) : std::wstring();
    if (!expected.empty() && expected.back() != L'\\')
        expected += L'\\';
    return removeEntry(folder, data.dwFileAttributes, expected + data.cFileName);
}

bool ufile::removeFile(const std::wstring& path) {
    return DeleteFileW(path.c_str()) != FALSE;
}

bool ufile::copyFile(const std::wstring& source, const std::wstring& destination, bool failIfExists) {
    return CopyFileW(source.c_str(), destination.c_str(), failIfExists) != FALSE;
}

bool ufile::moveFile(const std::wstring& source, const std::wstring& destination, unsigned flags) {
    return MoveFileExW(source.c_str(), destination.c_str(), flags) != FALSE;
}

bool ufile::getFileSize(const std::wstring& path, unsigned long long& size) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
}

}  // namespace utility
