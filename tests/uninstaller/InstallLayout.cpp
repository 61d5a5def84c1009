/*
 * Puts a fake installation on the machine with plain Win32 calls and takes it off again.
 * fillInstallFolder copies the files, registerInstall writes registry values and shortcuts that
 * name those files, and unregisterAll deletes the same names. The remaining functions let a test
 * look at the result. The state lives in the real registry and shell folders, not in objects, so
 * tests using it at the same time would disturb each other. Most setup calls drop their result,
 * and a failed step shows up only when a test looks for what it should have made.
 */
#include "tests/uninstaller/InstallLayout.h"

#include <objbase.h>
#include <shlobj.h>

#include <vector>

#include "tests/support/TestSupport.h"

namespace layout {

const wchar_t kProductName[] = L"\x6F84\x67AB\x624B\x6E38\x52A9\x624B";
const wchar_t kProductKey[] = L"Software\\Morlex\\zpassistant";
const wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\zpassistant";
// The first two backslashes of the last part are the path separator; the third begins the escape
// for the name's first character.
const wchar_t kNamedUninstallKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\\x6F84\x67AB\x624B\x6E38\x52A9\x624B";
const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

namespace {

// The interfaces are released before CoUninitialize, because COM must stay initialized while they
// are in use. A failure at any step just leaves no link at that path.
void makeLink(const std::wstring& path, const std::wstring& target, const std::wstring& dir) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkW* link = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link)))) {
        link->SetPath(target.c_str());
        link->SetWorkingDirectory(dir.c_str());
        IPersistFile* file = nullptr;
        // The link object is filled through IShellLinkW but written to disk through IPersistFile,
        // a second reference that needs its own Release.
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            file->Save(path.c_str(), TRUE);
            file->Release();
        }
        link->Release();
    }
    CoUninitialize();
}

}  // namespace

// Asking for a folder also creates it if it is missing. The zeroed buffer is returned whatever the
// call answers, and callers add their own backslash.
std::wstring shellFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

// Any failure to open counts as absent, so a key that denies read access also answers false.
bool keyExists(HKEY root, const wchar_t* key) {
    HKEY h = nullptr;
    if (RegOpenKeyExW(root, key, 0, KEY_READ, &h) != ERROR_SUCCESS)
        return false;
    RegCloseKey(h);
    return true;
}

// With no buffer and no size pointer, RegGetValueW only reports whether the value is there;
// RRF_RT_ANY accepts every type.
bool valueExists(HKEY root, const wchar_t* key, const wchar_t* value) {
    return RegGetValueW(root, key, value, RRF_RT_ANY, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// Creates the key if it is missing; a null value name writes the key's default value. The size is
// in bytes and includes the terminator: "ktapp" gives (5 + 1) * 2 = 12.
void setString(HKEY root, const wchar_t* key, const wchar_t* value, const std::wstring& data) {
    RegSetKeyValueW(root, key, value, REG_SZ, data.c_str(), static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
}

// CreateDirectoryW makes only the last part of the path, so the parent must exist. Passing FALSE
// to CopyFileW overwrites files left from before.
void fillInstallFolder(const std::wstring& folder) {
    CreateDirectoryW(folder.c_str(), nullptr);
    // File names are appended directly, so this path has to end in a backslash.
    const std::wstring bin = test::binDir();
    CopyFileW((bin + L"zptest_child.exe").c_str(), (folder + L"\\zpmarket.exe").c_str(), FALSE);
    CopyFileW((bin + L"zputility.dll").c_str(), (folder + L"\\zputility.dll").c_str(), FALSE);
    CopyFileW((bin + L"zpmkuninst.exe").c_str(), (folder + L"\\zpmkuninst.exe").c_str(), FALSE);
    test::writeFile(folder + L"\\setting.ini", "[setting]\r\n");
}

void registerInstall(const std::wstring& folder) {
    setString(HKEY_CURRENT_USER, kProductKey, L"InstallDir", folder);
    setString(HKEY_CURRENT_USER, kProductKey, L"Version", L"1.0.13");
    setString(HKEY_LOCAL_MACHINE, kNamedUninstallKey, L"DisplayName", kProductName);
    setString(HKEY_CURRENT_USER, kUninstallKey, L"DisplayName", kProductName);
    setString(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayName", kProductName);
    setString(HKEY_CURRENT_USER, kRunKey, L"MorlexAssistant", folder + L"\\zpmarket.exe");
    setString(HKEY_CURRENT_USER, kRunKey, L"zpmarket", folder + L"\\zpmarket.exe");
    // The default value of ".apk" names the class "ktapp", and that class's Open command is what
    // the shell runs. With folder C:\T it is "C:\T\zpmarket.exe apk=%1", where %1 stands for the
    // opened file.
    setString(HKEY_CLASSES_ROOT, L".apk", nullptr, L"ktapp");
    setString(HKEY_CLASSES_ROOT, L"ktapp\\Shell\\Open\\Command", nullptr, folder + L"\\zpmarket.exe apk=%1");

    const std::wstring name = kProductName;
    const std::wstring programs = shellFolder(CSIDL_PROGRAMS) + L"\\" + name;
    // Saving a link does not create its folder, so the program group has to exist before the
    // makeLink calls below.
    CreateDirectoryW(programs.c_str(), nullptr);
    const std::wstring assistant = folder + L"\\zpmarket.exe";
    const std::wstring dir = folder + L"\\";
    makeLink(shellFolder(CSIDL_DESKTOPDIRECTORY) + L"\\" + name + L".lnk", assistant, dir);
    makeLink(programs + L"\\" + name + L".lnk", assistant, dir);
    makeLink(shellFolder(CSIDL_STARTMENU) + L"\\" + name + L".lnk", assistant, dir);
    makeLink(programs + L"\\" + name + L"\x5378\x8F7D\x5668.lnk", folder + L"\\zpmkuninst.exe", dir);
}

// Results are ignored on purpose of use: it works equally when nothing was registered or when an
// uninstaller has already removed some entries.
void unregisterAll() {
    RegDeleteTreeW(HKEY_CURRENT_USER, kProductKey);
    RegDeleteTreeW(HKEY_CURRENT_USER, kUninstallKey);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kUninstallKey);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kNamedUninstallKey);
    // The Run key is shared with other programs, so just these two values are deleted, not the
    // key.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, L"MorlexAssistant");
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, L"zpmarket");
    // Goes beyond registerInstall, which writes ".apk" alone; other tests set all four types. The
    // whole key goes, whichever program it names.
    for (const wchar_t* type : {L".apk", L".xapk", L".apks", L".apkm"})
        RegDeleteTreeW(HKEY_CLASSES_ROOT, type);
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L"ktapp");
    const std::wstring name = kProductName;
    const std::wstring programs = shellFolder(CSIDL_PROGRAMS) + L"\\" + name;
    DeleteFileW((shellFolder(CSIDL_DESKTOPDIRECTORY) + L"\\" + name + L".lnk").c_str());
    DeleteFileW((shellFolder(CSIDL_STARTMENU) + L"\\" + name + L".lnk").c_str());
    DeleteFileW((programs + L"\\" + name + L".lnk").c_str());
    DeleteFileW((programs + L"\\" + name + L"\x5378\x8F7D\x5668.lnk").c_str());
    // RemoveDirectoryW takes only an empty folder, so the links must be deleted first.
    RemoveDirectoryW(programs.c_str());
}

std::wstring stagingRoot() {
    return shellFolder(CSIDL_PROGRAM_FILES) + L"\\Morlex\\setup";
}

int stagedCopies() {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((stagingRoot() + L"\\*").c_str(), &data);
    // A missing staging folder counts the same as an empty one.
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    int count = 0;
    do {
        // The dot test skips "." and "..", which are directories too. Plain files are not counted,
        // so programs planted directly in the staging root leave the number unchanged.
        if (data.cFileName[0] != L'.' && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            ++count;
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return count;
}

bool makeUnixLink(const std::wstring& link, const std::wstring& target) {
    typedef char*(CDECL * UnixName)(const wchar_t*);
    // Wine's kernel32 exports this function and Windows' own does not, so on Windows the lookup
    // gives null and the answer is false.
    auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName)
        return false;
    char* linkPath = unixName(link.c_str());
    char* targetPath = unixName(target.c_str());
    if (!linkPath || !targetPath)
        return false;
    // A Linux program started from Wine gives no process handle: start ln
    // and wait for the link to show up.
    const std::string text = std::string("Z:\\bin\\ln -s \"") + targetPath + "\" \"" + linkPath + "\"";
    // Both paths were allocated on the process heap and belong to the caller; they are freed once
    // their text has been copied.
    HeapFree(GetProcessHeap(), 0, linkPath);
    HeapFree(GetProcessHeap(), 0, targetPath);
    // CreateProcessA takes a non-const command line, hence the writable copy with its own
    // terminator.
    std::vector<char> commandLine(text.begin(), text.end());
    commandLine.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &started)) {
        CloseHandle(started.hThread);
        CloseHandle(started.hProcess);
    }
    // The result of CreateProcessA is not the answer; the link appearing within 10 seconds is.
    return test::pumpUntil(
        [&link] {
            const DWORD attributes = GetFileAttributesW(link.c_str());
            // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing link
            // would look like a reparse point.
            return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
        },
        10000);
}

}  // namespace layout
