#include "tests/installer/InstallTestSupport.h"

#include "installer/InstallConstants.h"
#include "tests/support/TestSupport.h"
#include "utility/system/ufile.h"

#include <shlobj.h>

namespace installtest {

void ProductTraces::clear() {
    RegDeleteTreeW(HKEY_CURRENT_USER, kProductRegKey);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kUninstallRegKey);
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L".apk");
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L"ktapp");
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\ktapp");
    const std::wstring link = std::wstring(L"\\") + kProductName + L".lnk";
    DeleteFileW((shellFolder(CSIDL_DESKTOPDIRECTORY) + link).c_str());
    DeleteFileW((shellFolder(CSIDL_STARTMENU) + link).c_str());
    test::removeTree(shellFolder(CSIDL_PROGRAMS) + L"\\" + kProductName);
    test::removeTree(channelFile());
}

bool exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring readString(HKEY root, const std::wstring& key, const wchar_t* name, DWORD* size) {
    wchar_t buffer[1024] = {};
    DWORD bytes = sizeof(buffer) - sizeof(wchar_t);
    DWORD type = 0;
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return std::wstring();
    const LONG status = RegQueryValueExW(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
    RegCloseKey(opened);
    if (status != ERROR_SUCCESS || type != REG_SZ)
        return std::wstring();
    if (size)
        *size = bytes;
    return buffer;
}

std::wstring shellFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

std::wstring channelFile() {
    return utility::ufile::appdataDir() + L"\\Morlex\\assistant\\channel.ini";
}

std::wstring placeRecordingAssistant(const std::wstring& folder) {
    std::wstring dir = folder;
    if (dir.back() != L'\\')
        dir += L'\\';
    CopyFileW((test::binDir() + L"zptest_child.exe").c_str(), (dir + L"zpmarket.exe").c_str(), FALSE);
    CopyFileW((test::binDir() + L"zputility.dll").c_str(), (dir + L"zputility.dll").c_str(), FALSE);
    const std::wstring record = dir + L"cmdline.txt";
    DeleteFileW(record.c_str());
    SetEnvironmentVariableW(L"ZPTEST_CHILD_CMDLINE", record.c_str());
    return record;
}

std::wstring payloadDir() {
    return test::binDir() + L"..\\payload\\files\\";
}

std::vector<std::wstring> payloadNames() {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((payloadDir() + L"*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(fd.cFileName);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return names;
}

}  // namespace installtest
