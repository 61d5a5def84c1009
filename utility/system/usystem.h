#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace utility {

// Operating-system queries and shell actions.
class usystem {
public:
    // The named function of a loaded library as a pointer of type Fn; null
    // when the library or the function is missing.
    template <class Fn>
    static Fn procAddress(HMODULE module, const char* name) {
        return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
    }

    // A system library by name, loaded from the system folder with its own
    // dependencies looked up there first; never from the program's folder,
    // the current one or PATH. Null when missing.
    static HMODULE loadSystemLibrary(const wchar_t* name);
    // Leaves only the system folder (and libraries named by full path) to
    // the library loads by name that follow. The programs call it first
    // thing: they run elevated, and the current folder and PATH are the
    // user's.
    static void restrictLibrarySearch();

    // 64-bit Windows, also when this program runs as a 32-bit process.
    static bool architecture64();
    // The real Windows version, not the one capped for programs without a
    // compatibility manifest.
    static bool greaterVista();
    static bool greaterWin8();
    // Display name of the running Windows version, e.g. "Windows 10".
    static std::wstring getSystemVersion();

    // The system open-file dialog. filter is a list of zero-terminated
    // description/pattern pairs ending with an extra zero. 0 when a file was
    // chosen, negative when cancelled or failed.
    static int openFileDialog(std::wstring& path, HWND owner, const wchar_t* filter);

    // Creates or opens the named mutex. With failIfExists and the mutex
    // already present: null (another instance holds it).
    static HANDLE createMutex(const std::wstring& name, bool initialOwner, bool failIfExists);

    // Opens a web address in the default browser. Only http and https
    // addresses are opened: the address may come from a web page.
    static bool openUrl(const std::wstring& url);

    // Every dropped path, in drop order: those ending in ".apk" or a bundle's
    // ".xapk", ".apks" or ".apkm" (any letter case) to apks, the rest to others.
    static void queryDragFiles(std::vector<std::wstring>& apks, std::vector<std::wstring>& others, HDROP drop);

    // Brings the window to the foreground, restored and in front of others.
    static void showWndOnTop(HWND window);

    // Lets the message reach the window from less privileged processes
    // (Windows 7 and later; older systems have no such filter).
    static bool allowMessage(HWND window, unsigned msg);

    // Whether this process runs with an elevated token.
    static bool isElevated();
    // Files dragged from Explorer onto a window of an elevated process come
    // as WM_DROPFILES, WM_COPYDATA and WM_COPYGLOBALDATA, which the message
    // filter keeps from the less privileged Explorer: those are let through
    // when elevated. Unelevated, nothing stands in the way and the filter
    // stays as it is. True when the filter was changed.
    static bool allowDrops(HWND window, bool elevated);
};

}  // namespace utility
