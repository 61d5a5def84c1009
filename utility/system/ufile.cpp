#include "utility/system/ufile.h"

#include <windows.h>
#include <shlobj.h>

#include "utility/log/logger.h"

namespace utility {

namespace {

bool isLink(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// A link to a folder is removed as a folder entry, a link to a file as a file.
bool removeLink(const std::wstring& path, DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return RemoveDirectoryW(path.c_str()) != FALSE;
    return DeleteFileW(path.c_str()) != FALSE;
}

// Entries are removed one by one; the answer is that of the folder itself.
bool removeTree(const std::wstring& path) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((path + L"\\*.*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = data.cFileName;
            if (name == L"." || name == L"..")
                continue;
            std::wstring child = path + L"\\" + name;
            DWORD attributes = data.dwFileAttributes;
            if (isLink(attributes)) {
                removeLink(child, attributes);
            } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
                removeTree(child);
            } else {
                if (attributes & FILE_ATTRIBUTE_READONLY)
                    SetFileAttributesW(child.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
                DeleteFileW(child.c_str());
            }
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    return RemoveDirectoryW(path.c_str()) != FALSE;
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
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        logger::doLog(logger::kError, L"path (=%s) not exist, delete dir failed!", path.c_str());
        return false;
    }
    if (isLink(attributes))
        return removeLink(path, attributes);
    return removeTree(path);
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
