/*
 * Runs real copies of the assistant from a temporary folder and judges them by their log, exit
 * codes and windows. A test starts a child, polls the log for a line that marks the needed stage,
 * then ends the program through WM_QUIT or its tray and checks what was logged. The log has one
 * fixed path for all copies, so it is deleted before each test, and counts then cover every
 * instance that test started. Tests of the elevated restart also set a Windows version for the
 * program in Wine's registry settings, which the fixture removes afterwards.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "assistant/app/ZPAssistantImpl.h"
#include "tests/fakes/FakeEmulator.h"
#include "tests/support/TestSupport.h"
#include "utility/system/ufile.h"

namespace {

std::wstring logPath() {
    return utility::ufile::appdataDir() + L"\\Morlex2\\log\\zpassistant.log";
}

std::vector<std::wstring> logMessages() {
    std::string bytes = test::readFile(logPath());
    std::vector<std::wstring> out;
    // Too short to hold the two-byte mark at the start, so there are no messages yet. This lets
    // callers poll while the program is still starting.
    if (bytes.size() < 2)
        return out;
    // Skips the mark and reads the rest as UTF-16. The division drops an odd last byte, as a
    // half-written character would leave: 9 bytes give 3 characters.
    std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    // Takes only lines of the Perf level that already end in CR LF. Other levels, and a line still
    // being written, are passed over; the group keeps the message without its prefix.
    std::wregex line(L"\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}\t\\d{4,}\t\\[Perf   \\]\t([^\r]*)\r\n");
    for (std::wsregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it)
        out.push_back((*it)[1].str());
    return out;
}

int logCount(const std::wstring& message) {
    int n = 0;
    // Reads the whole file again on each call, so polling sees new lines. The message must match
    // in full: "cmd line is " counts only a start without arguments.
    for (const std::wstring& m : logMessages())
        if (m == message)
            ++n;
    return n;
}

bool logHas(const std::wstring& message) {
    return logCount(message) > 0;
}

// Wine looks here for settings of a single program by its file name; a Version value makes that
// program see the named Windows version.
const wchar_t kAppDefaults[] = L"Software\\Wine\\AppDefaults\\zpmarket.exe";

// Ends the instance that owns the running assistant's IPC channel.
bool quitRunningInstance() {
    // The channel is a message-only window, which a search of the top-level windows would not
    // find; it is looked up by its title.
    HWND channel = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, ZPAssistantImpl::kIPCName);
    DWORD processId = 0;
    DWORD threadId = channel ? GetWindowThreadProcessId(channel, &processId) : 0;
    // Opened before WM_QUIT is posted, so there is a handle to wait on even if the process ends at
    // once. Without a channel the id is 0, OpenProcess fails and the result is false.
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    if (!process)
        return false;
    bool ended = PostThreadMessageW(threadId, WM_QUIT, 0, 0) && WaitForSingleObject(process, 30000) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

// A copy of the program with the crash-reporter stand-in beside it.
class StartupTest : public test::TempDirTest {
protected:
    void SetUp() override {
        // Lines of an earlier test would satisfy the waits at once and spoil the counts.
        DeleteFileW(logPath().c_str());
        TempDirTest::SetUp();
        for (const wchar_t* name : {L"zpmarket.exe", L"zputility.dll", L"cximagecrt.dll"})
            ASSERT_TRUE(CopyFileW((test::binDir() + name).c_str(), (dir_ + L"\\" + name).c_str(), FALSE));
        ASSERT_TRUE(CopyFileW((test::binDir() + L"..\\fakes\\crashreport\\crashreport.dll").c_str(),
                              (dir_ + L"\\crashreport.dll").c_str(), FALSE));
        calls_ = dir_ + L"\\crashcalls.txt";
        // A child inherits the environment as it is when started, so this has to be set before any
        // test launches the program.
        SetEnvironmentVariableW(L"ZP_FAKE_CRASHREPORT_LOG", calls_.c_str());
    }
    void TearDown() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, kAppDefaults);
        SetEnvironmentVariableW(L"ZP_FAKE_CRASHREPORT_LOG", nullptr);
        TempDirTest::TearDown();
    }

    std::wstring calls_;
};

TEST_F(StartupTest, RunsTheStartSequenceTheLoopAndTheEndSequence) {
    test::Child app;
    std::wstring exe = dir_ + L"\\zpmarket.exe";
    ASSERT_TRUE(test::startChild(L"\"" + exe + L"\" apk=C:\\g\\a.apk --admin", app));
    ASSERT_TRUE(test::pumpUntil([] { return logHas(L"init tray icon"); }, 30000));

    // Still in its message loop: it ends only when WM_QUIT arrives.
    EXPECT_EQ(-1, app.wait(300));
    ASSERT_TRUE(PostThreadMessageW(app.threadId, WM_QUIT, 0, 0));
    ASSERT_EQ(0, app.wait(30000));

    std::vector<std::wstring> expected = {
        L"--",
        L"*****************************zpassistant start****************************",
        L"init crash report",
        L"static start",
        L"cmd line is apk=C:\\g\\a.apk --admin",
        L"init models",
        L"load data",
        L"registerIENewVersion",
        L"ie version 11001",
        L"create main",
        L"CCmdLine::popupExistPwnd not exist",
        L"show main",
        L"init ipc",
        L"init tray icon",
        L"addTrayIcon",
        L"save game. size = 0",
        L"******************* assistant end *************",
    };
    // The main window and the emulator task model log their own lines in
    // between, some from workers: the sequence's lines keep their order.
    std::vector<std::wstring> seen = logMessages();
    std::vector<std::wstring> inOrder;
    size_t next = 0;
    for (const std::wstring& line : seen) {
        // Only the next expected line is taken, so a missing or misplaced one stops the matching
        // there. Without "init ipc", for example, the result would end at "show main" with 12
        // lines, and the comparison shows where the sequence broke.
        if (next < expected.size() && line == expected[next]) {
            inOrder.push_back(line);
            ++next;
        }
    }
    EXPECT_EQ(expected, inOrder) << "lines seen: " << seen.size();

    std::string calls = test::readFile(calls_);
    std::wstring text(reinterpret_cast<const wchar_t*>(calls.data()), calls.size() / 2);
    std::wstring expectedCalls = L"InitBugReport zpassistant|1.0|zpassistant\nSetShowReportUI 1\n"
                                 L"SetRestartExePath " + exe + L"\n";
    EXPECT_EQ(expectedCalls, text);
}

TEST_F(StartupTest, StartsWithoutACrashReporter) {
    // Removed after the fixture copied it and before the start, so the program finds no library to
    // load.
    DeleteFileW((dir_ + L"\\crashreport.dll").c_str());
    test::Child app;
    ASSERT_TRUE(test::startChild(L"\"" + dir_ + L"\\zpmarket.exe\"", app));
    ASSERT_TRUE(test::pumpUntil([] { return logHas(L"init tray icon"); }, 30000));
    ASSERT_TRUE(PostThreadMessageW(app.threadId, WM_QUIT, 0, 0));
    ASSERT_EQ(0, app.wait(30000));
    // Matches in full, blank included, so it also proves that the command line was empty.
    EXPECT_TRUE(logHas(L"cmd line is "));
    EXPECT_TRUE(logHas(L"******************* assistant end *************"));
}

// The structure is zeroed and the call's result is not checked: a file that cannot be read gives a
// time of zero.
FILETIME lastWrite(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

// The Windows headers give FILETIME no equality operator; both halves have to agree.
bool operator==(const FILETIME& a, const FILETIME& b) {
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

TEST_F(StartupTest, ASecondInstanceShowsTheFirstAndLeaves) {
    test::Child first;
    std::wstring exe = L"\"" + dir_ + L"\\zpmarket.exe\"";
    ASSERT_TRUE(test::startChild(exe, first));
    ASSERT_TRUE(test::pumpUntil([] { return logHas(L"init tray icon"); }, 30000));

    // The game list as the running instance will save it; the duplicate
    // must leave it alone.
    std::wstring gameList = dir_ + L"\\gamelist.xml";
    ASSERT_TRUE(test::writeFile(gameList, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<gamelist/>\r\n"));
    FILETIME before = lastWrite(gameList);
    // Lets the clock move on, so that a later save gets a write time different from the one just
    // recorded.
    Sleep(50);

    test::Child second;
    ASSERT_TRUE(test::startChild(exe + L" --admin", second));
    EXPECT_EQ(0, second.wait(30000));
    // The first instance logs this when the message reaches it, which may be after the second has
    // exited, so it is polled for.
    EXPECT_TRUE(test::pumpUntil([] { return logHas(L"onHandleWindowIPC, msg = 1115"); }, 10000));
    EXPECT_TRUE(logHas(L"ZPPlayerManager::popupExistPwnd exist"));
    EXPECT_TRUE(logHas(L"already exit"));
    EXPECT_EQ(1, logCount(L"show main")) << "the duplicate never shows itself";
    EXPECT_TRUE(lastWrite(gameList) == before) << "the duplicate did not save the game list";

    EXPECT_EQ(-1, first.wait(300)) << "the first instance keeps running";
    ASSERT_TRUE(PostThreadMessageW(first.threadId, WM_QUIT, 0, 0));
    ASSERT_EQ(0, first.wait(30000));
    // Shows that a save does change the write time, which gives the unchanged time after the
    // duplicate its meaning.
    EXPECT_FALSE(lastWrite(gameList) == before) << "the running instance saved it at exit";
}

TEST_F(StartupTest, RestartsItselfElevatedOnWindows8AndLater) {
    const wchar_t kWin10[] = L"win10";
    // sizeof covers the terminator as well, as a REG_SZ value needs: 6 characters, 12 bytes.
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, kAppDefaults, L"Version", REG_SZ, kWin10,
                                             sizeof(kWin10)));
    test::Child app;
    ASSERT_TRUE(test::startChild(L"\"" + dir_ + L"\\zpmarket.exe\" apk=C:\\g\\a.apk", app));
    // The child handle belongs to the first copy, which ends with 0 after starting the elevated
    // one.
    EXPECT_EQ(0, app.wait(30000));
    ASSERT_TRUE(test::pumpUntil([] { return logHas(L"init tray icon"); }, 30000));
    EXPECT_TRUE(logHas(L"runwithamdin cmdLine = apk=C:\\g\\a.apk --admin"));
    EXPECT_TRUE(logHas(L"cmd line is apk=C:\\g\\a.apk --admin"));
    // The test has no handle to the restarted copy and reaches it through its IPC channel. It has
    // to end before the end lines are counted, or only one of the two would be in the log.
    ASSERT_TRUE(quitRunningInstance());

    // One restart, and the restarted copy runs instead of restarting again.
    EXPECT_EQ(2, logCount(L"--"));
    EXPECT_EQ(1, logCount(L"runwithamdin cmdLine = apk=C:\\g\\a.apk --admin"));
    EXPECT_EQ(1, logCount(L"show main"));
    EXPECT_EQ(2, logCount(L"******************* assistant end *************"));
}

// The second generation's newer emulator is driven without elevation.
TEST_F(StartupTest, AnEmulatorThatNeedsNoElevationKeepsTheFirstInstance) {
    const wchar_t kWin10[] = L"win10";
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, kAppDefaults, L"Version", REG_SZ, kWin10,
                                             sizeof(kWin10)));
    // The Windows version is the one that causes a restart in the test above, so the installed
    // emulator is what makes the difference. It has to be there before the program starts.
    ASSERT_TRUE(test::installFakeEmulator(L"twoex", dir_ + L"\\emu"));
    test::Child app;
    ASSERT_TRUE(test::startChild(L"\"" + dir_ + L"\\zpmarket.exe\"", app));
    ASSERT_TRUE(test::pumpUntil([] { return logHas(L"init tray icon"); }, 30000));
    ASSERT_TRUE(PostThreadMessageW(app.threadId, WM_QUIT, 0, 0));
    EXPECT_EQ(0, app.wait(30000));
    test::removeFakeEmulator();
    EXPECT_EQ(1, logCount(L"--"));
    // A restart of a start without arguments would log " --admin" after the
    // blank of the format.
    EXPECT_EQ(0, logCount(L"runwithamdin cmdLine =  --admin"));
}

TEST_F(StartupTest, RunsWithoutRestartWhenStartedWithAdmin) {
    const wchar_t kWin10[] = L"win10";
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, kAppDefaults, L"Version", REG_SZ, kWin10,
                                             sizeof(kWin10)));
    test::Child app;
    // With the flag already present the same Windows version causes no restart, so this child
    // stays the running instance and can be ended through its own thread id.
    ASSERT_TRUE(test::startChild(L"\"" + dir_ + L"\\zpmarket.exe\" --admin", app));
    ASSERT_TRUE(test::pumpUntil([] { return logHas(L"init tray icon"); }, 30000));
    ASSERT_TRUE(PostThreadMessageW(app.threadId, WM_QUIT, 0, 0));
    ASSERT_EQ(0, app.wait(30000));
    EXPECT_EQ(1, logCount(L"--"));
}

}  // namespace

namespace {

// The top-level window of a class that belongs to the process.
HWND windowOf(DWORD processId, const wchar_t* className) {
    // Each search continues behind the last window found, because windows of other processes may
    // share the class. The result is null when none belongs to the process.
    for (HWND w = FindWindowExW(nullptr, nullptr, className, nullptr); w;
         w = FindWindowExW(nullptr, w, className, nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == processId)
            return w;
    }
    return nullptr;
}

TEST_F(StartupTest, TrayIconShowsTheWindowOpensTheMenuAndComesBackWithTheTaskbar) {
    test::Child app;
    ASSERT_TRUE(test::startChild(L"\"" + dir_ + L"\\zpmarket.exe\" --admin", app));
    // This line comes after "init tray icon" in the start sequence, so waiting for it ensures that
    // the icon was added too.
    ASSERT_TRUE(test::pumpUntil([] { return logHas(L"addTrayIcon"); }, 30000));
    const HWND tray = windowOf(app.processId, L"KTAssistantTrayiconFrame");
    const HWND main = windowOf(app.processId, L"assistantMainWindow");
    ASSERT_NE(nullptr, tray);
    ASSERT_NE(nullptr, main);
    EXPECT_FALSE(IsWindowVisible(tray));

    // The first left click and a double click both bring the hidden window back.
    for (LPARAM mouse : {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}) {
        // Hidden again in each round; otherwise the double click would pass on the window the
        // first click had shown.
        ShowWindow(main, SW_HIDE);
        ASSERT_FALSE(IsWindowVisible(main));
        // Posted straight to the tray window with the mouse message in lParam, as the shell
        // reports mouse events on an icon, so no real taskbar is needed.
        PostMessageW(tray, 40345, 8192, mouse);
        EXPECT_TRUE(test::pumpUntil([&] { return IsWindowVisible(main) != FALSE; }, 10000)) << mouse;
    }

    // A new taskbar gets the icon again.
    PostMessageW(tray, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_TRUE(test::pumpUntil([] { return logCount(L"addTrayIcon") == 2; }, 10000));

    // The right button opens the menu with "退出" while the window is hidden;
    // its last item ends the program.
    ShowWindow(main, SW_HIDE);
    PostMessageW(tray, 40345, 8192, WM_RBUTTONUP);
    HWND menu = nullptr;
    ASSERT_TRUE(test::pumpUntil(
        [&] {
            // The window is kept for the size check and the click below. Waiting for it to be
            // visible as well avoids measuring it before it is shown.
            menu = windowOf(app.processId, L"assistantupdateframe");
            return menu && IsWindowVisible(menu);
        },
        10000));
    RECT rc{};
    GetWindowRect(menu, &rc);
    EXPECT_EQ(229, rc.bottom - rc.top);
    EXPECT_EQ(110, rc.right - rc.left);
    // Client coordinates: with a height of 229 the click lands at y = 213, 16 above the bottom
    // edge and so inside the last item.
    PostMessageW(menu, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 229 - 16));
    EXPECT_EQ(0, app.wait(30000));
}

TEST_F(StartupTest, TrayQuitCommandEndsTheProgram) {
    test::Child app;
    ASSERT_TRUE(test::startChild(L"\"" + dir_ + L"\\zpmarket.exe\" --admin", app));
    ASSERT_TRUE(test::pumpUntil([] { return logHas(L"addTrayIcon"); }, 30000));
    const HWND tray = windowOf(app.processId, L"KTAssistantTrayiconFrame");
    ASSERT_NE(nullptr, tray);
    // Sends the command without opening the menu. The test posts no WM_QUIT, so the exit with 0
    // has to come from the program's own handling.
    PostMessageW(tray, WM_COMMAND, 9360, 0);
    EXPECT_EQ(0, app.wait(30000));
}

}  // namespace
