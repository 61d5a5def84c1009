/*
 * Exercises the Windows helpers of usystem against real system objects: a hand-built drop handle,
 * named mutexes, the registry, a live file dialog, windows and libraries. Where a second process
 * is needed, a test runs zptest_child.exe and judges by its exit code or output. Tests that touch
 * the registry, the current folder or temporary folders restore them in their last steps. The
 * effect of restrictLibrarySearch is not undone, so a test that loads from the current folder by
 * name has to run before it.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <dlgs.h>
#include <shlobj.h>

#include <thread>

#include "tests/support/LogWatch.h"
#include "tests/support/TestSupport.h"
#include "utility/system/process.h"
#include "utility/system/usystem.h"

using utility::usystem;

namespace {

std::wstring child() {
    return test::binDir() + L"zptest_child.exe";
}

// A drop handle as the shell hands it to a window.
HDROP makeDrop(const std::vector<std::wstring>& paths) {
    // Starts at one for the extra zero that closes the list. Each path adds its length and its own
    // terminator, so "C:\g\a.apk" alone needs 1 + 10 + 1 = 12 characters after the header.
    size_t chars = 1;
    for (const std::wstring& p : paths)
        chars += p.size() + 1;
    // GHND asks for zero-filled memory. The copies below write just one terminator per path; the
    // second zero that marks the end of the list is there because the block starts zeroed.
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    auto* out = reinterpret_cast<wchar_t*>(drop + 1);
    for (const std::wstring& p : paths) {
        wcscpy(out, p.c_str());
        out += p.size() + 1;
    }
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

TEST(usystem, QueryDragFilesSortsApksFromOthersInDropOrder) {
    // The end of the name decides, in either case: "B.APK" is an APK, while "a.apk.zip" and a bare
    // "apk" go to the others. Both lists keep the drop order and the spelling of the paths.
    struct Case {
        std::vector<std::wstring> dropped, apks, others;
    } cases[] = {
        {{L"C:\\g\\a.apk", L"C:\\g\\notes.txt", L"C:\\g\\B.APK"}, {L"C:\\g\\a.apk", L"C:\\g\\B.APK"},
         {L"C:\\g\\notes.txt"}},
        {{L"C:\\g\\a.txt", L"C:\\g\\a.apk.zip", L"C:\\g\\apk"}, {},
         {L"C:\\g\\a.txt", L"C:\\g\\a.apk.zip", L"C:\\g\\apk"}},
        {{L"C:\\中文\\游戏.apk"}, {L"C:\\中文\\游戏.apk"}, {}},
        // Split-APK bundles come in with the APKs.
        {{L"C:\\g\\a.xapk", L"C:\\g\\b.APKS", L"C:\\g\\c.apkm", L"C:\\g\\d.xapk.txt", L"C:\\g\\e.apkx"},
         {L"C:\\g\\a.xapk", L"C:\\g\\b.APKS", L"C:\\g\\c.apkm"}, {L"C:\\g\\d.xapk.txt", L"C:\\g\\e.apkx"}},
    };
    for (const Case& c : cases) {
        HDROP drop = makeDrop(c.dropped);
        std::vector<std::wstring> apks, others;
        usystem::queryDragFiles(apks, others, drop);
        // The handle still belongs to the test after the query; queryDragFiles reads it and must
        // not free it.
        GlobalFree(drop);
        EXPECT_EQ(c.apks, apks);
        EXPECT_EQ(c.others, others);
    }
}

TEST(usystem, CreateMutexWithFailIfExistsGivesNullToTheSecondCaller) {
    // The process id in the name keeps two test runs at the same time from seeing each other's
    // mutex.
    std::wstring name = L"zptest-mutex-" + std::to_wstring(GetCurrentProcessId());
    int exitCode = -1;
    // The child answers by exit code: 0 when it got the mutex, 1 when the name was taken. This
    // first run proves the name is free, so the later 1 must come from the handle held here.
    ASSERT_TRUE(utility::process::execute(child(), L"mutex:" + name, false, 30000, exitCode));
    EXPECT_EQ(0, exitCode) << "nobody holds it yet";

    HANDLE first = usystem::createMutex(name, false, true);
    ASSERT_NE(nullptr, first);
    ASSERT_TRUE(utility::process::execute(child(), L"mutex:" + name, false, 30000, exitCode));
    EXPECT_EQ(1, exitCode) << "another process holds it";
    // The rule also holds within one process: with the last argument true an existing name gives
    // null, with false it gives a second handle to the same mutex.
    EXPECT_EQ(nullptr, usystem::createMutex(name, false, true));
    HANDLE opened = usystem::createMutex(name, false, false);
    EXPECT_NE(nullptr, opened);
    // A named mutex lives until its last handle is closed, so both handles must go before the
    // child can create it anew. That last run would also show a handle left open by the refused
    // call.
    CloseHandle(opened);
    CloseHandle(first);

    ASSERT_TRUE(utility::process::execute(child(), L"mutex:" + name, false, 30000, exitCode));
    EXPECT_EQ(0, exitCode) << "released again";
}

// Wine reports the Windows version set for one program by its file name.
TEST(usystem, VersionQueriesFollowTheRealWindowsVersion) {
    // The setting is tied to the child's file name, so this process keeps its own version and each
    // case starts a new child to read the changed one.
    const wchar_t kKey[] = L"Software\\Wine\\AppDefaults\\zptest_child.exe";
    struct Case {
        const wchar_t* wineVersion;
        const char* expected;
    } cases[] = {
        {L"winxp64", "Windows XP vista=0 win8=0"},
        {L"win7", "Windows 7 vista=1 win8=0"},
        {L"win8", "Windows 8 vista=1 win8=1"},
        {L"win10", "Windows 10 vista=1 win8=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.wineVersion)));
        // The size is in bytes and includes the terminator: "win7" gives (4 + 1) * 2 = 10.
        ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"Version", REG_SZ, c.wineVersion,
                                                 static_cast<DWORD>((wcslen(c.wineVersion) + 1) * 2)));
        std::string output;
        ASSERT_TRUE(utility::process::execute(L"\"" + child() + L"\" version", output));
        EXPECT_EQ(c.expected, output);
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
    // A 64-bit Windows runs a 64-bit program, or a 32-bit one under WOW64.
    BOOL wow64 = FALSE;
    ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
    EXPECT_EQ(sizeof(void*) == 8 || wow64, usystem::architecture64());
}

TEST(usystem, OpenUrlOpensOnlyWebAddresses) {
    // A web scheme alone is not enough: "http:" names no host and is refused like the local paths
    // and the other schemes.
    for (const wchar_t* url : {L"", L"C:\\windows\\notepad.exe", L"file:///C:/windows/notepad.exe",
                               L"javascript:alert(1)", L"http:", L"ktapp://x"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(url)));
        EXPECT_FALSE(usystem::openUrl(url));
    }
}

// The open-file dialog of this process, once it shows; null after 10 s.
HWND waitForFileDialog() {
    for (int i = 0; i < 200; ++i) {
        // The class name is shared by the standard dialogs of all programs on the desktop, so the
        // walk goes on from one match to the next until the process id fits.
        for (HWND w = FindWindowW(L"#32770", nullptr); w; w = FindWindowExW(nullptr, w, L"#32770", nullptr)) {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            if (pid == GetCurrentProcessId() && IsWindowVisible(w))
                return w;
        }
        Sleep(50);
    }
    return nullptr;
}

// The dialog answers the file typed into it, or nothing when cancelled; the
// first call also loads the dialog library.
TEST(usystem, OpenFileDialogAnswersTheChosenFileOrNothingWhenCancelled) {
    const std::wstring dir = test::makeTempDir(L"usystem_openfile");
    const std::wstring apk = dir + L"\\game.apk";
    ASSERT_TRUE(test::writeFile(apk, "PK"));
    const struct {
        const wchar_t* name;
        bool choose;
        int result;
        std::wstring path;
    } cases[] = {
        {L"chosen", true, 0, apk},
        {L"cancelled", false, -1, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        bool found = false;
        // openFileDialog does not return until the dialog closes, so a second thread has to play
        // the user. It must start before the call, and found may be read only after the join.
        std::thread user([&] {
            HWND dialog = waitForFileDialog();
            found = dialog != nullptr;
            if (!dialog)
                return;
            if (c.choose) {
                // The file name box: a combo box in the explorer-style dialog, an edit in older ones.
                HWND name = GetDlgItem(dialog, cmb13) ? GetDlgItem(dialog, cmb13) : GetDlgItem(dialog, edt1);
                SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(apk.c_str()));
            }
            // The text was sent and is in place by now. The command is posted, so this thread does
            // not wait while the dialog closes.
            PostMessageW(dialog, WM_COMMAND, c.choose ? IDOK : IDCANCEL, 0);
        });
        std::wstring path;
        // The filter is pairs of shown text and pattern, each ended by a zero, with one more zero
        // closing the list.
        const int result = usystem::openFileDialog(path, nullptr, L"APK\0*.apk\0\0");
        user.join();
        // Without this check the cancelled case would also pass if the dialog never opened, since
        // -1 and an empty path are its expected results.
        EXPECT_TRUE(found);
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(c.path, path);
    }
    test::removeTree(dir);
}

TEST(usystem, ShowWndOnTopRestoresAMinimisedWindow) {
    HWND window = CreateWindowExW(0, L"STATIC", L"zptest", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    ShowWindow(window, SW_MINIMIZE);
    test::pumpFor(100);
    usystem::showWndOnTop(window);
    test::pumpFor(100);
    EXPECT_TRUE(IsWindowVisible(window));
    // A minimised window still counts as visible, so this check is the one that proves the
    // restore.
    EXPECT_FALSE(IsIconic(window));
    DestroyWindow(window);
}

// Wine neither enforces the message filter nor checks the window a change
// names, so the log line with the window is what shows a change was made.
TEST(usystem, DropsAreLetThroughOnlyToAWindowOfAnElevatedProcess) {
    HWND window = CreateWindowExW(0, L"STATIC", L"zptest", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    wchar_t line[100] = {};
    // At most 99 characters are written, so the zero from the initialiser ends the text even if it
    // were cut.
    _snwprintf(line, 99, L"drops from less privileged programs allowed, window = %p", static_cast<void*>(window));
    test::LogWatch log;
    // The refused calls come first, so that the log can be checked for having no such line before
    // the accepted call writes one.
    EXPECT_FALSE(usystem::allowDrops(window, false));
    EXPECT_FALSE(usystem::allowDrops(nullptr, true));
    EXPECT_FALSE(log.hasPrefix(L"drops from less privileged programs allowed"));
    EXPECT_TRUE(usystem::allowDrops(window, true));
    EXPECT_TRUE(log.has(line));
    DestroyWindow(window);
}

// A library planted in the current folder under a name the system folder does
// not have: ordinary loading by name finds it, the system loads never do.
TEST(usystem, LibraryLoadsByNameNeverReachTheCurrentFolder) {
    const std::wstring dir = test::makeTempDir(L"planted");
    ASSERT_TRUE(CopyFileW((test::binDir() + L"..\\fakes\\crashreport\\crashreport.dll").c_str(),
                          (dir + L"\\zpplanted.dll").c_str(), FALSE));
    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(dir.c_str()));

    // Proves that the planted copy can be found and loaded, so the null results below mean it was
    // passed over, not that it was missing or broken.
    HMODULE planted = LoadLibraryW(L"zpplanted.dll");
    EXPECT_NE(nullptr, planted) << "the plant is not found at all";
    // It must be unloaded at once: a load by name returns a module already in the process without
    // searching, and the checks below would then find it.
    FreeLibrary(planted);
    EXPECT_EQ(nullptr, usystem::loadSystemLibrary(L"zpplanted.dll"));

    HMODULE wintrust = usystem::loadSystemLibrary(L"wintrust.dll");
    ASSERT_NE(nullptr, wintrust);
    wchar_t path[MAX_PATH] = {}, system[MAX_PATH] = {};
    GetModuleFileNameW(wintrust, path, MAX_PATH);
    GetSystemDirectoryW(system, MAX_PATH);
    EXPECT_EQ(0, _wcsicmp((std::wstring(system) + L"\\wintrust.dll").c_str(), path)) << path;
    FreeLibrary(wintrust);

    // What each program does first: later loads by name leave the current
    // folder out as well.
    usystem::restrictLibrarySearch();
    EXPECT_EQ(nullptr, LoadLibraryW(L"zpplanted.dll"));
    // Windows does not remove a folder that is a process's current folder, so the old one is
    // restored first.
    SetCurrentDirectoryW(previous);
    test::removeTree(dir);
}

}  // namespace
