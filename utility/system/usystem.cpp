/*
 * Answers questions about the running Windows and carries out shell, window and process-wide
 * actions. Functions that a system may lack are looked up at run time through procAddress, so a
 * missing one shows up as a null pointer. The version queries share one private helper, and
 * openFileDialog gets its library through loadSystemLibrary. allowDrops relies on the caller to
 * say whether the process is elevated, then passes its messages one by one to allowMessage.
 */
#include "utility/system/usystem.h"

#include <commdlg.h>

#include "utility/log/logger.h"
#include "utility/system/ScopedWin.h"

namespace utility {

namespace {

// GetVersionEx stops at 6.2 for programs without a compatibility manifest;
// ntdll's RtlGetVersion tells the truth.
RTL_OSVERSIONINFOW windowsVersion() {
    RTL_OSVERSIONINFOW info = {};
    // The structure's size must be filled in before the call; it tells the system which layout to
    // write.
    info.dwOSVersionInfoSize = sizeof(info);
    typedef LONG(WINAPI * RtlGetVersionFn)(RTL_OSVERSIONINFOW*);
    auto rtlGetVersion = usystem::procAddress<RtlGetVersionFn>(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion");
    // RtlGetVersion returns a status, where zero means success, unlike the BOOL of GetVersionExW.
    if (!rtlGetVersion || rtlGetVersion(&info) != 0) {
        OSVERSIONINFOW fallback = {};
        fallback.dwOSVersionInfoSize = sizeof(fallback);
        GetVersionExW(&fallback);
        info.dwMajorVersion = fallback.dwMajorVersion;
        info.dwMinorVersion = fallback.dwMinorVersion;
        info.dwBuildNumber = fallback.dwBuildNumber;
    }
    return info;
}

bool versionAtLeast(DWORD major, DWORD minor) {
    RTL_OSVERSIONINFOW v = windowsVersion();
    // The minor number counts only when the major ones are equal: 10.0 passes a test for 6.2
    // although 0 is below 2, while 6.1 fails it.
    return v.dwMajorVersion > major || (v.dwMajorVersion == major && v.dwMinorVersion >= minor);
}

// An APK or a split-APK bundle.
bool hasApkExtension(const std::wstring& path) {
    static const wchar_t* const kExtensions[] = {L".apk", L".xapk", L".apks", L".apkm"};
    for (const wchar_t* extension : kExtensions) {
        const size_t n = wcslen(extension);
        // The size test keeps the subtraction from wrapping on short paths. Being strict, it also
        // leaves out a path that is nothing but ".apk".
        if (path.size() > n && _wcsicmp(path.c_str() + path.size() - n, extension) == 0)
            return true;
    }
    return false;
}

bool startsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
    size_t n = wcslen(prefix);
    return text.size() > n && _wcsnicmp(text.c_str(), prefix, n) == 0;
}

}  // namespace

bool usystem::architecture64() {
    SYSTEM_INFO info = {};
    // GetSystemInfo would describe the emulated x86 processor to a 32-bit process on 64-bit
    // Windows.
    GetNativeSystemInfo(&info);
    return info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ||
           info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_IA64 ||
           info.wProcessorArchitecture == 12;  // PROCESSOR_ARCHITECTURE_ARM64
}

bool usystem::greaterVista() {
    return versionAtLeast(6, 0);
}

bool usystem::greaterWin8() {
    return versionAtLeast(6, 2);
}

std::wstring usystem::getSystemVersion() {
    RTL_OSVERSIONINFOW v = windowsVersion();
    DWORD major = v.dwMajorVersion;
    DWORD minor = v.dwMinorVersion;
    // Windows 11 still reports version 10.0 and differs by build: 10.0.19045 gives "Windows 10",
    // 10.0.22631 gives "Windows 11".
    if (major >= 10)
        return v.dwBuildNumber >= 22000 ? L"Windows 11" : L"Windows 10";
    if (major == 6) {
        switch (minor) {
        case 0: return L"Windows Vista";
        case 1: return L"Windows 7";
        case 2: return L"Windows 8";
        default: return L"Windows 8.1";
        }
    }
    if (major == 5)
        return minor == 0 ? L"Windows 2000" : L"Windows XP";
    return L"Windows " + std::to_wstring(major) + L"." + std::to_wstring(minor);
}

HMODULE usystem::loadSystemLibrary(const wchar_t* name) {
    wchar_t system[MAX_PATH] = {};
    const UINT n = GetSystemDirectoryW(system, MAX_PATH);
    // When the buffer is too small the return value is the size needed, so a value of MAX_PATH or
    // more means no usable path was written.
    if (n == 0 || n >= MAX_PATH)
        return nullptr;
    const std::wstring path = std::wstring(system, n) + L"\\" + name;
    // The flag requires a full path, and makes the search for dependencies start in that path's
    // folder instead of the program's.
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

void usystem::restrictLibrarySearch() {
    // Windows 7 has SetDefaultDllDirectories only with its 2011 loader
    // update; SetDllDirectory("") still takes the current folder out there.
    typedef BOOL(WINAPI * SetDefaultDllDirectoriesFn)(DWORD);
    const auto setDefault =
        procAddress<SetDefaultDllDirectoriesFn>(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories");
    if (!setDefault || !setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32))
        logger::doLog(logger::kError, L"restrictLibrarySearch: no default directories, error = %d", GetLastError());
    SetDllDirectoryW(L"");
}

int usystem::openFileDialog(std::wstring& path, HWND owner, const wchar_t* filter) {
    // The dialog library brings the printing system with it (under Wine the
    // print service's client and the cryptography under it): loaded at the
    // first dialog, not at start-up, and kept for later ones.
    static const HMODULE comdlg = loadSystemLibrary(L"comdlg32.dll");
    // These statics are set once, on the first call. A failed load is remembered too: procAddress
    // turns the null module into null pointers, and each later call returns -1.
    static const auto getOpenFileName = procAddress<decltype(&GetOpenFileNameW)>(comdlg, "GetOpenFileNameW");
    static const auto extendedError = procAddress<decltype(&CommDlgExtendedError)>(comdlg, "CommDlgExtendedError");
    if (!getOpenFileName || !extendedError) {
        logger::doLog(logger::kError, L"openFileDialog: no dialog library, error = %d", GetLastError());
        return -1;
    }
    // The dialog reads this buffer as the initial file name, so it must start out empty.
    wchar_t file[MAX_PATH] = {};
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
    if (!getOpenFileName(&ofn)) {
        // Zero means the user cancelled, which is not logged. Cancelling and failing both return
        // -1 and leave path unchanged.
        DWORD error = extendedError();
        if (error != 0)
            logger::doLog(logger::kError, L"openFileDialog failed, error = %d", error);
        return -1;
    }
    path = file;
    return 0;
}

HANDLE usystem::createMutex(const std::wstring& name, bool initialOwner, bool failIfExists) {
    HANDLE mutex = CreateMutexW(nullptr, initialOwner, name.c_str());
    if (!mutex) {
        logger::doLog(logger::kError, L"createMutex failed, last error = %d", GetLastError());
        return nullptr;
    }
    // CreateMutexW also succeeds for an existing name and tells so only through the last error,
    // which must be read before another call replaces it. The extra handle is closed here; a
    // returned one is the caller's to close.
    if (failIfExists && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return nullptr;
    }
    return mutex;
}

bool usystem::openUrl(const std::wstring& url) {
    // ShellExecuteW would open a file or start a program just as readily, so the scheme is checked
    // first.
    if (!startsWithNoCase(url, L"http://") && !startsWithNoCase(url, L"https://")) {
        logger::doLog(logger::kError, L"openUrl refused, not a web address: %s", url.c_str());
        return false;
    }
    HINSTANCE result = ShellExecuteW(nullptr, L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // The result is not a real instance handle: values up to 32 are error codes, larger ones mean
    // success.
    if (reinterpret_cast<INT_PTR>(result) <= 32) {
        logger::doLog(logger::kError, L"openUrl failed, last error = %d", GetLastError());
        return false;
    }
    return true;
}

void usystem::queryDragFiles(std::vector<std::wstring>& apks, std::vector<std::wstring>& others, HDROP drop) {
    // The index 0xFFFFFFFF asks for the number of files instead of a path.
    UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // Without a buffer the call returns the length without the terminator. The string gets one
        // more place for it, and resize then cuts it off. DragFinish is not called here, so drop
        // remains valid afterwards.
        UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::wstring path(length + 1, L'\0');
        length = DragQueryFileW(drop, i, &path[0], length + 1);
        path.resize(length);
        if (hasApkExtension(path))
            apks.push_back(path);
        else
            others.push_back(path);
    }
}

void usystem::showWndOnTop(HWND window) {
    // Only a minimized window is restored, since SW_RESTORE would also take a maximized one back
    // to its normal size.
    if (IsIconic(window))
        ShowWindow(window, SW_RESTORE);
    // Passing through topmost puts the window above the others even when the
    // foreground lock refuses SetForegroundWindow.
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    SetForegroundWindow(window);
}

bool usystem::allowMessage(HWND window, unsigned msg) {
    typedef BOOL(WINAPI * ChangeFilterFn)(HWND, UINT, DWORD, void*);
    auto changeFilter =
        procAddress<ChangeFilterFn>(GetModuleHandleW(L"user32.dll"), "ChangeWindowMessageFilterEx");
    // A null window or a system without the filter function gives false without a log entry.
    if (!window || !changeFilter)
        return false;
    const DWORD kAllow = 1;  // MSGFLT_ALLOW
    if (!changeFilter(window, msg, kAllow, nullptr)) {
        logger::doLog(logger::kError, L"allow message %d failed, last error = %d", msg,
                      static_cast<int>(GetLastError()));
        return false;
    }
    return true;
}

// A token that cannot be opened or read is logged and counts as not elevated.
bool usystem::isElevated() {
    ScopedHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.receive())) {
        logger::doLog(logger::kError, L"open process token failed, last error = %d", static_cast<int>(GetLastError()));
        return false;
    }
    TOKEN_ELEVATION elevation = {};
    DWORD size = 0;
    if (!GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof(elevation), &size)) {
        logger::doLog(logger::kError, L"token elevation not read, last error = %d", static_cast<int>(GetLastError()));
        return false;
    }
    return elevation.TokenIsElevated != 0;
}

bool usystem::allowDrops(HWND window, bool elevated) {
    const unsigned kCopyGlobalData = 0x0049;  // WM_COPYGLOBALDATA, carries the dropped file list
    if (!elevated || !window)
        return false;
    for (unsigned msg : {static_cast<unsigned>(WM_DROPFILES), static_cast<unsigned>(WM_COPYDATA), kCopyGlobalData}) {
        // Stops at the first refusal; messages allowed before it stay allowed.
        if (!allowMessage(window, msg))
            return false;
    }
    logger::doLog(logger::kPerf, L"drops from less privileged programs allowed, window = %p", static_cast<void*>(window));
    return true;
}

}  // namespace utility
