/*
 * Drives the settings, exit, about and PC information windows with simulated mouse clicks and
 * compares what they show and store with values the tests work out for themselves. The fixture
 * supplies a plain window in the role of the main window, opens one frame at a time over it and
 * learns of its closing through a callback that clears frame_. Clicks are sent synchronously,
 * while closing is awaited by pumping messages. The stored state is real: setting.ini beside the
 * test program and a value under the current user's Run key, so both are wiped before and after
 * each fixture test.
 */
#include "assistant/base/Preferences.h"
#include "assistant/emulator/IPlayerDelegate.h"
#include "assistant/emulator/ZPPlayerModel.h"
#include "assistant/services/WebServices.h"
#include "assistant/ui/frames/ZPAboutFrame.h"
#include "assistant/ui/frames/ZPExitFrame.h"
#include "assistant/ui/frames/ZPPCInfoFrame.h"
#include "assistant/ui/frames/ZPSetupFrame.h"
#include "utility/system/ufile.h"
#include "windowkit/UIButton.h"
#include "windowkit/UILabel.h"

#include "tests/fakes/FakeEmulator.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UiTestSupport.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Windows starts the programs listed under this key when the user signs in.
const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Tests and windows must agree on this path, or the assertions would read a file that no window
// writes.
std::wstring settingPath() {
    return test::binDir() + L"setting.ini";
}

// The default text tells a missing key or file from a key stored with an empty value. Values
// longer than 79 characters would be cut.
std::wstring rawSetting(const wchar_t* key) {
    wchar_t buffer[80] = {};
    GetPrivateProfileStringW(L"setting", key, L"<absent>", buffer, 80, settingPath().c_str());
    return buffer;
}

// A missing value, one of another registry type and one too long for the buffer all give
// "<absent>". The size goes in as bytes, not characters, as the registry call expects.
std::wstring runValue() {
    wchar_t buffer[MAX_PATH] = {};
    DWORD size = sizeof(buffer);
    if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, L"zpmarket", RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
        return L"<absent>";
    return buffer;
}

// Results are ignored on purpose, since a missing file or value is already the wanted state. This
// touches the real registry of the user who runs the tests.
void cleanSettings() {
    DeleteFileW(settingPath().c_str());
    HKEY key;
    // The right to set values is enough to delete one, and the key itself stays because other
    // programs use it.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueW(key, L"zpmarket");
        RegCloseKey(key);
    }
}

// A failed ASSERT in a helper leaves just the helper: the test is marked as failed, but its body
// runs on.
void writeExitSetting(const char* value) {
    ASSERT_TRUE(test::writeFile(settingPath(), std::string("[setting]\r\nexit=") + value + "\r\n"));
}

// A click with the mouse in the middle of a control.
void click(ZPPopupFrame* frame, const wchar_t* name) {
    windowkit::CControlUI* control = frame->control(name);
    ASSERT_NE(nullptr, control) << name;
    // The position is in client coordinates of the frame, which is what mouse messages carry, so
    // no conversion to the screen is needed.
    const RECT rc = control->GetPos();
    const LPARAM pt = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    // SendMessageW returns after the window has handled the message, so callers can check stored
    // values right after a click. Work that a handler posts instead still needs pumping.
    SendMessageW(frame->GetHWND(), WM_MOUSEMOVE, 0, pt);
    SendMessageW(frame->GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, pt);
    SendMessageW(frame->GetHWND(), WM_LBUTTONUP, 0, pt);
}

// False also covers a name that has no option in the layout.
bool selected(ZPPopupFrame* frame, const wchar_t* name) {
    windowkit::COptionUI* option = frame->option(name);
    return option && option->IsSelected();
}

// Saves the window and checks that each named control shows something and
// that its Chinese text has glyphs.
void checkRendered(ZPPopupFrame* frame, const std::vector<const wchar_t*>& names, const wchar_t* file) {
    // Gives pending paint messages time to run, so that the capture holds the finished window.
    test::pumpFor(100);
    int w = 0, h = 0;
    const std::vector<DWORD> pixels = uitest::capture(frame->GetHWND(), w, h);
    for (const wchar_t* name : names) {
        windowkit::CControlUI* control = frame->control(name);
        ASSERT_NE(nullptr, control) << name;
        // One colour means a flat area with nothing drawn on it, so two are the least that count
        // as content.
        EXPECT_GT(uitest::coloursIn(pixels, w, control->GetPos()), 1u) << name << " renders blank";
        // GetInterface answers null for a control that is not a label, and such controls skip the
        // glyph check.
        if (auto* label = static_cast<windowkit::CLabelUI*>(control->GetInterface(L"Label"))) {
            EXPECT_TRUE(uitest::fontHasGlyphs(frame->GetPaintManager().GetFont(label->GetFont()), label->GetText()))
                << name;
        }
    }
    EXPECT_TRUE(uitest::savePng(frame->GetHWND(), uitest::screenshotDir() + file));
}

// Holds the two windows a test works with. A successful open() hands the frame object over to its
// window, so the tests never delete it and must not use the pointer once the window has closed.
class FramesTest : public ::testing::Test {
protected:
    void SetUp() override {
        uitest::useAssistantSkin();
        cleanSettings();
        // Created visible because the exit tests tell a hidden main window from a shown one.
        main_ = CreateWindowExW(0, L"STATIC", L"main", WS_POPUP | WS_VISIBLE, 40, 40, 900, 600, nullptr, nullptr,
                                nullptr, nullptr);
    }
    void TearDown() override {
        // The frame goes first: it is owned by main_, and Windows destroys owned windows along
        // with their owner. A frame that closed earlier has set frame_ to null, so its object is
        // not touched here.
        if (frame_ && IsWindow(frame_->GetHWND()))
            DestroyWindow(frame_->GetHWND());
        // The exit window may already have closed main_ during the test.
        if (IsWindow(main_))
            DestroyWindow(main_);
        cleanSettings();
    }

    // Opens the window as the application object does; closed, it clears
    // frame_.
    template <class Frame>
    Frame* open(Frame* frame, const wchar_t* title) {
        // The callback captures the fixture, so the window has to be gone before the fixture is.
        // When opening fails, the object is still the caller's and is deleted here.
        if (!frame->open(main_, title, [this] { frame_ = nullptr; })) {
            delete frame;
            return nullptr;
        }
        frame->ShowWindow(true, true);
        frame_ = frame;
        return frame;
    }
    // Pumps messages until the close callback has run, for at most three seconds, and returns
    // false on a timeout.
    bool waitClosed() {
        return test::pumpUntil([this] { return frame_ == nullptr; }, 3000);
    }

    HWND main_ = nullptr;
    ZPPopupFrame* frame_ = nullptr;
};

// Walks through both settings in one window, then opens a second one to see that the state comes
// from the file and not from the first window's memory.
TEST_F(FramesTest, SettingsStoreEveryClickInSettingIniAndTheRunKey) {
    writeExitSetting("2");
    ZPSetupFrame* frame = open(new ZPSetupFrame, L"手游助手设置");
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(main_, GetWindow(frame->GetHWND(), GW_OWNER));
    // "Ask" is not stored yet shows the tray choice.
    EXPECT_TRUE(selected(frame, L"minSizeOption"));
    EXPECT_FALSE(selected(frame, L"exitOption"));
    EXPECT_FALSE(selected(frame, L"startwithpcOpton"));
    checkRendered(frame, {L"titlelabel", L"startWithpcBtn", L"minSizeBtn", L"exitBtn", L"startwithpcOpton"},
                  L"settings.png");

    // The command is stored in quotes, so a program path with spaces stays one argument.
    const std::wstring command = L"\"" + utility::ufile::applicationDir() + L"zpmarket.exe\"";
    // The start button works as a switch: from no stored value the first click gives 1 and the
    // second gives 0. The Run value must follow in the same click, being written for 1 and removed
    // for 0.
    click(frame, L"startWithpcBtn");
    EXPECT_EQ(L"1", rawSetting(L"start"));
    EXPECT_EQ(command, runValue());
    EXPECT_TRUE(selected(frame, L"startwithpcOpton"));
    click(frame, L"startWithpcBtn");
    EXPECT_EQ(L"0", rawSetting(L"start"));
    EXPECT_EQ(L"<absent>", runValue());
    EXPECT_FALSE(selected(frame, L"startwithpcOpton"));
    // The option itself must act like the button beside it, including the Run value.
    click(frame, L"startwithpcOpton");
    EXPECT_EQ(L"1", rawSetting(L"start"));
    EXPECT_EQ(command, runValue());
    EXPECT_TRUE(selected(frame, L"startwithpcOpton"));

    // Three clicks on the start setting have left the exit setting alone, and merely showing the
    // tray choice for a stored 2 has not turned it into 0.
    EXPECT_EQ(L"2", rawSetting(L"exit"));
    // Exit is stored as 1 and the tray choice as 0, and selecting one clears the other. The last
    // click leaves 1 in the file for the check after reopening.
    click(frame, L"exitBtn");
    EXPECT_EQ(L"1", rawSetting(L"exit"));
    EXPECT_TRUE(selected(frame, L"exitOption"));
    EXPECT_FALSE(selected(frame, L"minSizeOption"));
    click(frame, L"minSizeOption");
    EXPECT_EQ(L"0", rawSetting(L"exit"));
    EXPECT_TRUE(selected(frame, L"minSizeOption"));
    click(frame, L"exitOption");
    EXPECT_EQ(L"1", rawSetting(L"exit"));

    // Opened again, the window shows what is stored.
    click(frame, L"closebtn");
    // The wait must come before the next open(), because a late close callback would clear frame_
    // after it already points to the new window.
    ASSERT_TRUE(waitClosed());
    frame = open(new ZPSetupFrame, L"手游助手设置");
    ASSERT_NE(nullptr, frame);
    EXPECT_TRUE(selected(frame, L"startwithpcOpton"));
    EXPECT_TRUE(selected(frame, L"exitOption"));
}

// Each row runs one full dialog, from the stored setting through the clicks to the fate of the
// main window. In the second row a stored 2 presets the tray choice; remembering it and confirming
// stores 0 and hides the main window. In the last row exit is chosen and remembered, but cancel
// leaves 2 in the file and the main window in view.
TEST_F(FramesTest, ExitReminderClosesOrHidesTheMainWindowAndStoresARememberedChoice) {
    const struct {
        const char* stored;
        const wchar_t* choice;  // nullptr: keep the preset
        bool remember;
        const wchar_t* button;
        const wchar_t* storedAfter;
        bool mainClosed;
        bool mainHidden;
    } cases[] = {
        {"2", L"exitBtn", false, L"sureBtn", L"2", true, false},
        {"2", nullptr, true, L"sureBtn", L"0", false, true},
        {"2", L"minSizeBtn", false, L"sureBtn", L"2", false, true},
        {"2", L"exitBtn", true, L"sureBtn", L"1", true, false},
        {"1", nullptr, true, L"sureBtn", L"1", true, false},
        {"2", L"exitBtn", true, L"cancelBtn", L"2", false, false},
    };
    // The first row alone takes the screenshot, as later rows would just overwrite the same file.
    bool saved = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " " << (c.choice ? "choice " : "preset ") << c.remember);
        // A row that closes the main window leaves a dead handle, so the next row gets a new
        // window. The show call below undoes a row that hid it.
        if (!IsWindow(main_))
            main_ = CreateWindowExW(0, L"STATIC", L"main", WS_POPUP | WS_VISIBLE, 40, 40, 900, 600, nullptr,
                                    nullptr, nullptr, nullptr);
        ShowWindow(main_, SW_SHOW);
        writeExitSetting(c.stored);
        ZPExitFrame* frame = open(new ZPExitFrame(main_), L"退出提醒");
        ASSERT_NE(nullptr, frame);
        // Anything but a stored 1 presets the tray choice, and the remember box starts cleared
        // whatever is stored.
        EXPECT_EQ(std::string(c.stored) == "1", selected(frame, L"exitOption"));
        EXPECT_EQ(std::string(c.stored) != "1", selected(frame, L"minSizeOption"));
        EXPECT_FALSE(selected(frame, L"rememboOption"));
        if (!saved) {
            checkRendered(frame, {L"titlelabel", L"minSizeBtn", L"exitBtn", L"rememboBtn", L"sureBtn", L"cancelBtn"},
                          L"exitreminder.png");
            saved = true;
        }
        if (c.choice)
            click(frame, c.choice);
        if (c.remember)
            click(frame, L"rememboBtn");
        EXPECT_EQ(c.remember, selected(frame, L"rememboOption"));
        click(frame, c.button);
        ASSERT_TRUE(waitClosed());
        // The frame can be gone before the main window has handled what it was sent, so messages
        // run a little longer before the main window is examined.
        test::pumpFor(50);
        EXPECT_EQ(c.storedAfter, rawSetting(L"exit"));
        EXPECT_EQ(c.mainClosed, !IsWindow(main_));
        // IsWindowVisible is also false for a destroyed window, so hiding is judged just while the
        // window still exists.
        if (!c.mainClosed) {
            EXPECT_EQ(c.mainHidden, !IsWindowVisible(main_));
        }
    }
}

// The link handler is replaced by one that records addresses, so no browser starts. It refers to
// the local urls vector, which therefore has to outlive the frame's last click.
TEST_F(FramesTest, AboutShowsTheVersionAndOpensTheForum) {
    std::vector<std::wstring> urls;
    ZPAboutFrame* frame = open(new ZPAboutFrame([&](const std::wstring& url) {
                                   urls.push_back(url);
                                   return true;
                               }),
                               L"关于");
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(L"澄枫手游助手(1.0.13)", frame->text(L"versionLabel"));
    EXPECT_EQ(webservices::forumServer(), frame->text(L"protocollinkbtn"));
    checkRendered(frame, {L"versionLabel", L"protocollinkbtn", L"makerLabel"}, L"about.png");
    click(frame, L"protocollinkbtn");
    // The label shows the server without a trailing slash, while the opened address has one.
    // Comparing the whole vector also proves that a single click opens a single address.
    EXPECT_EQ(std::vector<std::wstring>{webservices::forumServer() + L"/"}, urls);
    click(frame, L"closebtn");
    EXPECT_TRUE(waitClosed());
}

// Needs neither window nor fixture, since the function is static. The second row is a fifth of a
// byte short of 4.8 gigabytes, so a result that was cut off instead of rounded would read 4.7.
TEST(ZPPCInfoFrame, MemoryIsShownInGigabytesWithOneDecimal) {
    const struct {
        unsigned long long bytes;
        const wchar_t* text;
    } cases[] = {
        {8589934592ull, L"8.0 GB"},
        {4294967296ull + 858993459ull, L"4.8 GB"},
        {536870912ull, L"0.5 GB"},
        {0, L"0.0 GB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, ZPPCInfoFrame::memoryText(c.bytes)) << c.bytes;
}

// The OpenGL strings as the window should show them, asked here on a window
// of our own.
void openGLStrings(std::string& renderer, std::string& version) {
    // Never shown: a device context is all that OpenGL needs here, and a separate window leaves
    // the tested frame's own pixel format alone.
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    HDC dc = GetDC(window);
    PIXELFORMATDESCRIPTOR format{};
    format.nSize = sizeof(format);
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 24;
    format.cDepthBits = 32;
    // The pixel format must be set before the context is created, or wglCreateContext fails. In
    // that case both strings stay as the caller passed them.
    SetPixelFormat(dc, ChoosePixelFormat(dc, &format), &format);
    if (HGLRC context = wglCreateContext(dc)) {
        wglMakeCurrent(dc, context);
        // glGetString works just while a context is current and may return null. The text belongs
        // to OpenGL, so it is copied before the context is deleted.
        const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        renderer = r ? r : "";
        version = v ? v : "";
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(context);
    }
    ReleaseDC(window, dc);
    DestroyWindow(window);
}

// The memory in gigabytes (2^30 bytes) with one decimal, counted in whole
// tenths: 8,589,934,592 bytes are "8.0 GB".
std::wstring gigabytesText(ULONGLONG bytes) {
    const ULONGLONG unit = 1ull << 30;
    // Adding half a unit rounds to the nearest tenth. For 17,071,734,784 bytes the sum is
    // 171,254,218,752, which holds the unit 159 times, so the text is "15.9 GB".
    const ULONGLONG tenths = (bytes * 10 + unit / 2) / unit;
    return std::to_wstring(tenths / 10) + L"." + std::to_wstring(tenths % 10) + L" GB";
}

// The running Windows by the name users know, from the version the registry
// records (not the version call the window uses).
std::wstring windowsName() {
    const wchar_t key[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
    DWORD major = 0;
    DWORD size = sizeof(major);
    // Windows 10 and later record this number; older systems lack it and go on to the version text
    // below.
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key, L"CurrentMajorVersionNumber", RRF_RT_REG_DWORD, nullptr, &major,
                     &size) == ERROR_SUCCESS &&
        major == 10) {
        wchar_t build[16] = {};
        // The registry call overwrites size with the bytes it returned, so it has to be reset
        // before each use.
        size = sizeof(build);
        RegGetValueW(HKEY_LOCAL_MACHINE, key, L"CurrentBuildNumber", RRF_RT_REG_SZ, nullptr, build, &size);
        // Windows 11 still reports major version 10, so the build number decides: 19045 gives
        // Windows 10 and 22631 gives Windows 11.
        return _wtoi(build) >= 22000 ? L"Windows 11" : L"Windows 10";
    }
    wchar_t version[16] = {};
    size = sizeof(version);
    RegGetValueW(HKEY_LOCAL_MACHINE, key, L"CurrentVersion", RRF_RT_REG_SZ, nullptr, version, &size);
    const std::wstring v = version;
    // Any text not listed, including 6.3, ends up as Windows 8.1.
    return v == L"6.0" ? L"Windows Vista" : v == L"6.1" ? L"Windows 7" : v == L"6.2" ? L"Windows 8" : L"Windows 8.1";
}

// The player model is started with a delegate, but this test has no use for its notifications.
class NoDelegate : public IPlayerDelegate {
    void onPlayerChecked(int) override {}
    void onPlayerUrl(const std::wstring&) override {}
    void onApkInstalled(const std::wstring&, bool) override {}
    void onPlayerAdded(int) override {}
};

// Each expected value is obtained separately from the system, so the test holds on differing
// machines. A fake emulator in a temporary folder makes the player's path and version predictable.
TEST_F(FramesTest, PcInformationShowsThisMachineAndCopiesIt) {
    const std::wstring emuDir = test::makeTempDir(L"pcinfo_emu");
    ASSERT_TRUE(test::installFakeEmulator(L"twoex", emuDir));
    NoDelegate delegate;
    ZPPlayerModel::instance().start(&delegate);
    ASSERT_EQ(emuDir + L"\\", ZPPlayerModel::instance().playerDir());

    int startPlayer = 0;
    // Starting the player is replaced by a counter, and the IE version is passed in, so it needs
    // no look-up.
    ZPPCInfoFrame* frame = open(new ZPPCInfoFrame(main_, L"11001", [&] { ++startPlayer; }), L"电脑信息");
    ASSERT_NE(nullptr, frame);

    char cpu[256] = {};
    DWORD size = sizeof(cpu);
    ASSERT_EQ(ERROR_SUCCESS, RegGetValueA(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0",
                                          "ProcessorNameString", RRF_RT_REG_SZ, nullptr, cpu, &size));
    MEMORYSTATUSEX memory{};
    // Windows rejects the structure unless its size is filled in first.
    memory.dwLength = sizeof(memory);
    ASSERT_TRUE(GlobalMemoryStatusEx(&memory));
    std::string renderer, version;
    openGLStrings(renderer, version);

    // The expected text fixes 64-bit, so the test has to run on a 64-bit Windows.
    const std::wstring system = windowsName() + L" 64位";
    EXPECT_EQ(system, frame->text(L"systemInfoLabel"));
    // Guards the next comparison, which would also hold if both texts were empty.
    EXPECT_NE(0u, strlen(cpu));
    EXPECT_EQ(std::wstring(cpu, cpu + strlen(cpu)), frame->text(L"cpuInfoLabel"));
    // This is the total physical memory, a fixed figure; the free memory would change between two
    // readings.
    const std::wstring gigabytes = gigabytesText(memory.ullTotalPhys);
    EXPECT_EQ(gigabytes, frame->text(L"memoryInfoLabel"));
    EXPECT_EQ(std::wstring(renderer.begin(), renderer.end()), frame->text(L"vidoeInfoLabel"));
    EXPECT_EQ(std::wstring(version.begin(), version.end()), frame->text(L"openGLLabel"));
    EXPECT_EQ(L"11001", frame->text(L"IEVersionLabel"));
    // The model's folder ends in a backslash, but the label shows it without one.
    EXPECT_EQ(emuDir, frame->text(L"playerPathLabel"));
    EXPECT_EQ(ZPPlayerModel::instance().playerVersion(), frame->text(L"playerVersionLabel"));
    EXPECT_FALSE(frame->text(L"playerVersionLabel").empty());
    EXPECT_EQ(utility::ufile::appdataDir() + L"\\Morlex2\\log\\", frame->text(L"logPathLabel"));
    checkRendered(frame, {L"titlelabel", L"systemInfoLabel", L"cpuInfoLabel", L"memoryInfoLabel", L"playerPathLabel",
                          L"startPlayerBtn", L"copyINfoBtn"},
                  L"pcinfo.png");

    click(frame, L"startPlayerBtn");
    EXPECT_EQ(1, startPlayer);

    // Built before the copy click, because that click closes the window and its labels can't be
    // read afterwards. Each line ends in a line break, the last one included.
    const std::wstring expected = L"操作系统:" + system + L"\r\ncpu型号:" + frame->text(L"cpuInfoLabel") +
                                  L"\r\n可用内存:" + gigabytes + L"\r\n显卡型号:" + frame->text(L"vidoeInfoLabel") +
                                  L"\r\nOpenGL:" + frame->text(L"openGLLabel") + L"\r\nIE版本号:11001\r\n模拟器路径:" +
                                  emuDir + L"\r\n模拟器版本:" + frame->text(L"playerVersionLabel") + L"\r\n";
    click(frame, L"copyINfoBtn");
    EXPECT_TRUE(waitClosed());
    ASSERT_TRUE(OpenClipboard(main_));
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(nullptr, data);
    // The clipboard owns this memory: it is copied while locked and must not be freed here.
    EXPECT_EQ(expected, std::wstring(static_cast<const wchar_t*>(GlobalLock(data))));
    GlobalUnlock(data);
    CloseClipboard();

    // The model stops before the fake emulator and its folder are removed, and while the delegate
    // on the stack still exists.
    ZPPlayerModel::instance().stop();
    test::removeFakeEmulator();
    test::removeTree(emuDir);
}

}  // namespace
