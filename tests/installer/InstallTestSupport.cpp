/*
 * Prepares and reads back the system state that installer tests touch: registry keys, shortcuts,
 * the channel file and a child program placed under the assistant's name. Paths start from the
 * shell's folders for what an installation leaves behind, and from the test binary's folder for
 * the payload. Failed lookups give an empty string, an empty list or a null handle instead of
 * stopping the test.
 */
#include "tests/installer/InstallTestSupport.h"

#include "installer/InstallConstants.h"
#include "tests/support/TestSupport.h"
#include "utility/system/ufile.h"

#include <shlobj.h>

namespace installtest {

void ProductTraces::clear() {
    RegDeleteTreeW(HKEY_CURRENT_USER, kProductRegKey);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kUninstallRegKey);
    for (const wchar_t* type : {L".apk", L".xapk", L".apks", L".apkm"})
        RegDeleteTreeW(HKEY_CLASSES_ROOT, type);
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L"ktapp");
    // HKEY_CLASSES_ROOT merges the per-user and the machine classes, so the line above may have
    // removed just the per-user key; the machine's key is deleted by its own path.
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
    // One character is held back, so the zeroed buffer ends the text even when the value was
    // stored without a terminator. A value of more than 2046 bytes fails the query and gives an
    // empty string.
    DWORD bytes = sizeof(buffer) - sizeof(wchar_t);
    DWORD type = 0;
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return std::wstring();
    const LONG status = RegQueryValueExW(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
    RegCloseKey(opened);
    if (status != ERROR_SUCCESS || type != REG_SZ)
        return std::wstring();
    // size stays untouched on the failures above. A stored terminator is counted: "C:\a" written
    // with one gives 10.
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
    // A record left by an earlier start would pass for a new one. The variable set next is
    // inherited by processes started afterwards, so a second call sends later starts to its own
    // file.
    DeleteFileW(record.c_str());
    SetEnvironmentVariableW(L"ZPTEST_CHILD_CMDLINE", record.c_str());
    return record;
}

std::wstring payloadDir() {
    return test::binDir() + L"..\\payload\\files\\";
}

std::vector<std::wstring> fileNames(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((folder + L"*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(fd.cFileName);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return names;
}

std::vector<std::wstring> payloadNames() {
    return fileNames(payloadDir());
}

ULONGLONG payloadBytes() {
    ULONGLONG total = 0;
    for (const std::wstring& name : payloadNames()) {
        WIN32_FILE_ATTRIBUTE_DATA data = {};
        // The high half is widened before the shift: halves 1 and 5 make 4294967301. A file that
        // cannot be queried adds nothing.
        if (GetFileAttributesExW((payloadDir() + name).c_str(), GetFileExInfoStandard, &data))
            total += (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
    return total;
}

void registerFolder(const std::wstring& folder) {
    HKEY key = nullptr;
    RegCreateKeyW(HKEY_CURRENT_USER, kProductRegKey, &key);
    RegSetValueExW(key, L"InstallDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

namespace {

struct WindowSearch {
    DWORD processId;
    const wchar_t* className;
    HWND found;
};

// Enumeration callbacks are stdcall on i686: GCC converts a lambda only to the
// default convention, so callbacks are plain functions.
BOOL CALLBACK matchWindow(HWND window, LPARAM param) {
    auto* s = reinterpret_cast<WindowSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (owner == s->processId && wcscmp(name, s->className) == 0) {
        s->found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND waitForWindow(DWORD processId, const wchar_t* className, DWORD ms) {
    WindowSearch search = {processId, className, nullptr};
    // The enumeration starts afresh on each check and does not ask for visibility, so a hidden
    // window matches too.
    test::pumpUntil([&] {
        EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
    }, ms);
    return search.found;
}

void clickClose(HWND box) {
    test::pumpFor(500);  // laid out and painted
    RECT rc{};
    GetClientRect(box, &rc);
    // A box 400 pixels wide is hit at x 382, y 18. The messages are posted, so this returns before
    // the box has handled them.
    const LPARAM at = MAKELPARAM(rc.right - 18, 18);
    PostMessageW(box, WM_MOUSEMOVE, 0, at);
    PostMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(box, WM_LBUTTONUP, 0, at);
}

}  // namespace installtest
