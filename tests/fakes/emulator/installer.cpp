// Stand-in for the emulator installer "zpplayer_install.exe". Run as the
// assistant runs it ("-silence -assistant -openid=ID") it installs the fake
// emulator tools into a folder and registers them like a real installation.
//   --kind=one|two|twoex   installation kind (default: ZP_FAKE_PLAYER_KIND, else twoex)
//   --dir=FOLDER           install folder (default: ZP_FAKE_PLAYER_DIR, else
//                          the local application-data folder + "\Morlex Player")
//   --remove               deletes both registry keys instead
// ZP_FAKE_INSTALLER_EXIT=N ends with code N without installing;
// ZP_FAKE_INSTALLER_DELAY=MS sleeps first. The tools are copied from
// ZP_FAKE_EMULATOR_SOURCE, else from the folder they were built in.
//
//   kind    key                          files
//   one     Software\Morlex\zpplayer     zpplayer.exe adb.exe zpconsole.exe
//   two     Software\Morlex2\zpplayer    zpplayer.exe adb.exe zpconsole.exe (version 2.0.35)
//   twoex   Software\Morlex2\zpplayer    the same and ktconsole.exe
#include <windows.h>

#include <string>

namespace {

const wchar_t kFirstKey[] = L"Software\\Morlex\\zpplayer";
const wchar_t kSecondKey[] = L"Software\\Morlex2\\zpplayer";

std::wstring env(const wchar_t* name) {
    wchar_t value[MAX_PATH] = {};
    DWORD n = GetEnvironmentVariableW(name, value, MAX_PATH);
    return n > 0 && n < MAX_PATH ? value : L"";
}

// Written as a real installer does, through the wide API: the folder may hold
// letters of no ANSI code page.
bool setString(HKEY key, const wchar_t* name, const std::wstring& value) {
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool writeKey(const wchar_t* path, const std::wstring& version, const std::wstring& dir) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    bool ok = setString(key, L"Version", version) && setString(key, L"InstallDir", dir);
    RegCloseKey(key);
    return ok;
}

void removeKeys() {
    RegDeleteKeyExW(HKEY_CURRENT_USER, kFirstKey, KEY_WOW64_64KEY, 0);
    RegDeleteKeyExW(HKEY_CURRENT_USER, kSecondKey, KEY_WOW64_64KEY, 0);
}

void makeDirs(const std::wstring& dir) {
    for (size_t pos = dir.find(L'\\', 3); pos != std::wstring::npos; pos = dir.find(L'\\', pos + 1))
        CreateDirectoryW(dir.substr(0, pos).c_str(), nullptr);
    CreateDirectoryW(dir.c_str(), nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring kind = env(L"ZP_FAKE_PLAYER_KIND");
    std::wstring dir = env(L"ZP_FAKE_PLAYER_DIR");
    bool remove = false;
    for (int i = 1; i < argc; ++i) {
        std::wstring arg = argv[i];
        if (arg.compare(0, 7, L"--kind=") == 0)
            kind = arg.substr(7);
        else if (arg.compare(0, 6, L"--dir=") == 0)
            dir = arg.substr(6);
        else if (arg == L"--remove")
            remove = true;
    }
    std::wstring delay = env(L"ZP_FAKE_INSTALLER_DELAY");
    if (!delay.empty())
        Sleep(static_cast<DWORD>(_wtoi(delay.c_str())));
    std::wstring exitCode = env(L"ZP_FAKE_INSTALLER_EXIT");
    if (!exitCode.empty())
        return _wtoi(exitCode.c_str());
    removeKeys();
    if (remove)
        return 0;

    if (kind.empty())
        kind = L"twoex";
    if (dir.empty())
        dir = env(L"LOCALAPPDATA") + L"\\Morlex Player";
    while (dir.size() > 3 && (dir.back() == L'\\' || dir.back() == L'/'))
        dir.pop_back();
    std::wstring source = env(L"ZP_FAKE_EMULATOR_SOURCE");
    if (source.empty())
        source = ZP_FAKE_EMULATOR_DIR;
    if (source.back() != L'\\' && source.back() != L'/')
        source += L'\\';

    const wchar_t* files[] = {L"zpplayer.exe", L"adb.exe", L"zpconsole.exe", L"ktconsole.exe"};
    size_t fileCount = kind == L"twoex" ? 4 : 3;
    if (kind != L"one" && kind != L"two" && kind != L"twoex")
        return 3;

    makeDirs(dir);
    DeleteFileW((dir + L"\\fakestate.ini").c_str());
    DeleteFileW((dir + L"\\fakecalls.log").c_str());
    DeleteFileW((dir + L"\\ktconsole.exe").c_str());
    for (size_t i = 0; i < fileCount; ++i) {
        if (!CopyFileW((source + files[i]).c_str(), (dir + L"\\" + files[i]).c_str(), FALSE))
            return 4;
    }
    WritePrivateProfileStringW(L"control", L"kind", kind.c_str(), (dir + L"\\fakestate.ini").c_str());

    bool ok = kind == L"one"   ? writeKey(kFirstKey, L"1.5.2", dir)
              : kind == L"two" ? writeKey(kSecondKey, L"2.0.35", dir)
                               : writeKey(kSecondKey, L"2.1.0", dir);
    return ok ? 0 : 5;
}
