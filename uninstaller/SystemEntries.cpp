#include "uninstaller/SystemEntries.h"

#include <windows.h>
#include <shlobj.h>

#include <string>

#include "utility/system/ScopedWin.h"

namespace {

const wchar_t kProductName[] = L"\x6F84\x67AB\x624B\x6E38\x52A9\x624B";  // 澄枫手游助手
const wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\zpassistant";
// The entry the installer writes is named after the product: left behind, it
// would list a removed program that nothing can uninstall any more.
const wchar_t kProductUninstallKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\\x6F84\x67AB\x624B\x6E38\x52A9\x624B";
const wchar_t kUninstallerLinkName[] =
    L"\x6F84\x67AB\x624B\x6E38\x52A9\x624B\x5378\x8F7D\x5668.lnk";  // 澄枫手游助手卸载器

const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kClassCommand[] = L"ktapp\\Shell\\Open\\Command";

// A string value; empty when missing, of another type or longer than a path.
std::wstring readString(HKEY root, const wchar_t* key, const wchar_t* name) {
    wchar_t value[1024] = {};
    DWORD size = sizeof(value);
    if (RegGetValueW(root, key, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return std::wstring();
    return value;
}

// Whether command starts program: its path first, quoted or not, then the
// end or a blank. Letter case does not count in paths.
bool startsProgram(const std::wstring& command, const std::wstring& program) {
    const bool quoted = !command.empty() && command[0] == L'"';
    const std::wstring rest = quoted ? command.substr(1) : command;
    if (rest.size() < program.size() || _wcsnicmp(rest.c_str(), program.c_str(), program.size()) != 0)
        return false;
    if (rest.size() == program.size())
        return !quoted;
    return rest[program.size()] == (quoted ? L'"' : L' ');
}

// Deletes the class "ktapp" below classes when its command starts program.
bool removeClass(HKEY classes, const std::wstring& program) {
    if (!startsProgram(readString(classes, kClassCommand, nullptr), program))
        return false;
    RegDeleteTreeW(classes, L"ktapp");
    return true;
}

// Empty when the folder cannot be located.
std::wstring shellFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path)))
        return std::wstring();
    return path;
}

}  // namespace

void removeRegistryEntries(const std::wstring& installFolder) {
    std::wstring program = installFolder;
    if (!program.empty() && program.back() != L'\\')
        program += L'\\';
    program += L"zpmarket.exe";

    utility::ScopedRegKey run;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_ALL_ACCESS, run.receive()) == ERROR_SUCCESS) {
        for (const wchar_t* name : {L"zpmarket", L"MorlexAssistant"}) {
            if (startsProgram(readString(run.get(), nullptr, name), program))
                RegDeleteValueW(run.get(), name);
        }
    }

    // ".apk" and the bundle types go with the class they name; whatever else
    // the shell keeps below them stays.
    const bool ours = removeClass(HKEY_CLASSES_ROOT, program);
    utility::ScopedRegKey classes;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes", 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                      classes.receive()) == ERROR_SUCCESS)
        removeClass(classes.get(), program);
    for (const wchar_t* extension : {L".apk", L".xapk", L".apks", L".apkm"}) {
        if (!ours || readString(HKEY_CLASSES_ROOT, extension, nullptr) != L"ktapp")
            continue;
        utility::ScopedRegKey type;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, extension, 0, KEY_ALL_ACCESS, type.receive()) == ERROR_SUCCESS)
            RegDeleteValueW(type.get(), nullptr);
        RegDeleteKeyW(HKEY_CLASSES_ROOT, extension);
    }
    if (ours)
        SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);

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
