#include "uninstaller/SystemEntries.h"

#include <windows.h>
#include <shlobj.h>

#include <string>

namespace {

const wchar_t kProductName[] = L"\x6F84\x67AB\x624B\x6E38\x52A9\x624B";  // 澄枫手游助手
const wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\zpassistant";
// The entry the installer writes is named after the product: left behind, it
// would list a removed program that nothing can uninstall any more.
const wchar_t kProductUninstallKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\\x6F84\x67AB\x624B\x6E38\x52A9\x624B";
const wchar_t kUninstallerLinkName[] =
    L"\x6F84\x67AB\x624B\x6E38\x52A9\x624B\x5378\x8F7D\x5668.lnk";  // 澄枫手游助手卸载器

// Empty when the folder cannot be located.
std::wstring shellFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path)))
        return std::wstring();
    return path;
}

}  // namespace

void removeRegistryEntries() {
    HKEY run = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0, KEY_ALL_ACCESS,
                      &run) == ERROR_SUCCESS) {
        RegDeleteValueW(run, L"MorlexAssistant");
        RegCloseKey(run);
    }
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Morlex\\zpassistant");
    RegDeleteKeyW(HKEY_CURRENT_USER, kUninstallKey);
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kUninstallKey);
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kProductUninstallKey);
}

void removeShortcuts() {
    const std::wstring link = std::wstring(kProductName) + L".lnk";
    const std::wstring desktop = shellFolder(CSIDL_DESKTOPDIRECTORY);
    if (!desktop.empty())
        DeleteFileW((desktop + L"\\" + link).c_str());
    const std::wstring programs = shellFolder(CSIDL_PROGRAMS);
    if (!programs.empty()) {
        const std::wstring folder = programs + L"\\" + kProductName;
        DeleteFileW((folder + L"\\" + link).c_str());
        // The uninstaller's own shortcut would point at a deleted program.
        DeleteFileW((folder + L"\\" + kUninstallerLinkName).c_str());
        // Only when empty: whatever the user put there stays.
        RemoveDirectoryW(folder.c_str());
    }
    const std::wstring startMenu = shellFolder(CSIDL_STARTMENU);
    if (!startMenu.empty())
        DeleteFileW((startMenu + L"\\" + link).c_str());
}
