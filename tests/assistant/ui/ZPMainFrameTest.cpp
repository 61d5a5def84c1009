#include "assistant/base/Preferences.h"
#include "assistant/emulator/IPlayerCore.h"
#include "assistant/emulator/IconCache.h"
#include "assistant/emulator/ZPPlayerModel.h"
#include "assistant/games/ZPGameModel.h"
#include "assistant/services/DownloadedProgram.h"
#include "assistant/services/SystemTools.h"
#include "assistant/ui/ZPMainFrame.h"
#include "assistant/ui/ZPMenuWnd.h"
#include "assistant/ui/browser/CWebBrowser.h"
#include "assistant/ui/controls/ZPControlContext.h"
#include "assistant/ui/controls/ZPLabelBtnControl.h"
#include "assistant/ui/pages/ZPGameCenter.h"
#include "assistant/ui/rows/ZPGratefulGameItem.h"
#include "assistant/ui/rows/ZPMulGameItem.h"
#include "assistant/ui/rows/ZPMulGameListHelper.h"
#include "assistant/ui/rows/ZPRecommendList.h"
#include "assistant/ui/tiles/ZPGameListHelper.h"
#include "windowkit/UIButton.h"
#include "windowkit/UILabel.h"

#include "tests/assistant/ui/browser/ExternalCall.h"
#include "tests/fakes/FakeEmulator.h"
#include "tests/support/LogWatch.h"
#include "tests/support/Signing.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UiTestSupport.h"
#include "tests/support/WebStub.h"
#include "tests/tools/ZipBuilder.h"
#include "utility/system/ustring.h"
#include "utility/system/usystem.h"

#include <gtest/gtest.h>

#include <exdispid.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <thread>


// The main window over the stand-in emulator, the built aapt, the real unzip
// tool and the local web stand-in; the game list file lives beside the test
// program, where the emulator task model keeps its APK copies too.
namespace {

// The package and activity of the fixture APK; the first test expects the library to end up with
// exactly this activity.
const wchar_t kPackage[] = L"io.appium.settings";
const wchar_t kActivity[] = L"io.appium.settings.Settings";

std::wstring fixtureApk() {
    return std::wstring(ZP_FIXTURE_DIR) + L"apk\\io.appium.settings.apk";
}

// One recorded call of the window's notice or ask hook. The confirm function is kept and not run,
// so a test can check the state before and after the user agrees.
struct Notice {
    std::wstring text;
    std::wstring title;
    std::function<void()> confirm;
};

// The search moves on by one character after a match, so overlapping matches count: "aa" is found
// twice in "aaa".
size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// SetUp does not open the window, because a test may first need to write records or settings that
// the window reads when it is built. Every test calls open() itself.
class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        uitest::useAssistantSkin();
        root_ = test::makeTempDir(L"mainframe");
        emulator_ = root_ + L"\\emu";
        // An aborted run may have left files behind, and they would be loaded as this test's
        // library. The call also removes the apk folder, which is why the folder is created again
        // right after it.
        cleanFiles();
        CreateDirectoryW((test::binDir() + L"apk").c_str(), nullptr);
        IconCache::instance().init();
    }
    void TearDown() override {
        // The window holds references to the library and the player model, so it has to go first.
        // The player is stopped before the library is released, and the files are deleted when
        // nothing uses them any more.
        frame_.reset();
        player_.stop();
        games_.reset();
        test::removeFakeEmulator();
        cleanFiles();
        test::removeTree(root_);
    }
    void cleanFiles() {
        test::removeTree(test::binDir() + L"apk");
        DeleteFileW((test::binDir() + L"gamelist.xml").c_str());
        DeleteFileW((test::binDir() + L"setting.ini").c_str());
        DeleteFileW((test::binDir() + L"service.ini").c_str());
        DeleteFileW(IconCache::iconPath(kPackage).c_str());
    }
    // The library as the file holds it, then the window over it.
    void open(bool withEmulator) {
        // A failed ASSERT leaves just this function, not the calling test. That is why callers
        // wrap the call in ASSERT_NO_FATAL_FAILURE.
        if (withEmulator)
            ASSERT_TRUE(test::installFakeEmulator(L"twoex", emulator_));
        else
            test::removeFakeEmulator();
        // The model reads the file once here. Records written by addRecord after this point would
        // not show up in games_.
        games_ = std::make_unique<ZPGameModel>(test::binDir());
        games_->load();
        frame_ = std::make_unique<ZPMainFrame>(*games_, player_);
        // The hooks are set before create(), so even a message raised while the window is being
        // built is recorded.
        frame_->notice = [this](const std::wstring& text, const std::wstring& title, std::function<void()> ok) {
            notices_.push_back({text, title, std::move(ok)});
        };
        frame_->ask = [this](const std::wstring& text, const std::wstring& title, std::function<void()> ok) {
            questions_.push_back({text, title, std::move(ok)});
        };
        ASSERT_TRUE(frame_->create());
        frame_->ShowWindow(true, true);
    }
    void addRecord(const std::wstring& package, const std::wstring& name, int recv, int total,
                   bool downloaded = true) {
        GameRecord r;
        r.package = package;
        r.gamename = name;
        r.activity = package == kPackage ? kActivity : package + L".Main";
        r.recvsize = recv;
        r.totalsize = total;
        r.downloaded = downloaded;
        // A record is ready when its size is known and fully received: 100 of 100 is ready and 10
        // of 100 is paused. With -1 of -1 the numbers are equal, but the total is not above zero,
        // so it is paused as well.
        r.status = (total > 0 && recv == total) ? GameReady : GamePaused;
        // A separate model over the same folder writes the record to the file, so this must run
        // before open() loads that file.
        ZPGameModel library(test::binDir());
        library.load();
        library.addGame(r);
    }
    // window.external as the game-center page's script reaches it.
    HRESULT callExternal(const wchar_t* name, const std::vector<std::wstring>& args) {
        return uitest::callExternal(&frame_->gameCenter(), ZPGameCenter::pageUrl(), name, args);
    }
    // Drops files on the window as the shell does.
    void drop(const std::vector<std::wstring>& paths) {
        // WM_DROPFILES expects one block: a DROPFILES header, then the paths, each ended by a zero
        // character, and one more zero after the last. For "a" and "bc" the list is six characters
        // long, zeros included.
        std::wstring list;
        for (const std::wstring& p : paths)
            list += p + L'\0';
        list += L'\0';
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
        auto* files = static_cast<DROPFILES*>(GlobalLock(memory));
        // The offset of the path list from the start of the block; the list follows the header
        // directly. fWide marks the paths as UTF-16.
        files->pFiles = sizeof(DROPFILES);
        files->fWide = TRUE;
        memcpy(reinterpret_cast<BYTE*>(files) + sizeof(DROPFILES), list.data(), list.size() * sizeof(wchar_t));
        GlobalUnlock(memory);
        // The block is not freed here: by the message's contract the receiving window releases it
        // with DragFinish.
        SendMessageW(frame_->GetHWND(), WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
    }
    windowkit::CControlUI* find(const wchar_t* name) { return frame_->GetPaintManager().FindControl(name); }
    // A name missing from the layout counts as not visible, so a negative check also passes for a
    // misspelled name.
    bool visible(const wchar_t* name) {
        windowkit::CControlUI* c = find(name);
        return c && c->IsVisible();
    }
    // A mouse message at a point of the window's client area.
    void mouse(UINT msg, POINT pt) {
        SendMessageW(frame_->GetHWND(), msg, msg == WM_MOUSEMOVE ? 0 : MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    }
    static POINT centre(const RECT& rc) { return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}; }
    // A left click in the middle of a control.
    void click(windowkit::CControlUI* control) {
        // A control that has just been shown gets its position in the next layout, so tests pump
        // messages before clicking one. A null control ends this helper but not the test.
        ASSERT_NE(nullptr, control);
        const POINT pt = centre(control->GetPos());
        mouse(WM_MOUSEMOVE, pt);
        mouse(WM_LBUTTONDOWN, pt);
        mouse(WM_LBUTTONUP, pt);
    }
    std::string calls() { return test::readFile(test::fakeCallsPath(emulator_)); }

    std::wstring root_;
    std::wstring emulator_;
    ZPPlayerModel player_;
    // Empty until open(). It is declared before frame_, so the window that refers to it is also
    // destroyed first when members are torn down in reverse order.
    std::unique_ptr<ZPGameModel> games_;
    std::unique_ptr<ZPMainFrame> frame_;
    std::vector<Notice> notices_;
    std::vector<Notice> questions_;
};

// The whole way of a game from the game center: the page's downloadGame, the
// download from the web stand-in, aapt, the install into the stand-in
// emulator and "启动", which has adb start the game's activity.
TEST_F(MainFrameTest, AGameFromTheGameCenterDownloadsInstallsAndStarts) {
    ASSERT_TRUE(test::WebStub::publish("center-settings.apk", test::readFile(fixtureApk())));
    ASSERT_NO_FATAL_FAILURE(open(true));
    // Slows the install step, so the installing label stays up long enough for the polling below
    // to notice it.
    test::setFakeState(emulator_, L"control", L"delay.installapk", L"1500");
    ASSERT_TRUE(player_.playerReady());
    player_.driver()->startPlayer(0);

    ASSERT_EQ(S_OK, callExternal(L"downloadGame", {kPackage, L"设置", test::WebStub::url(L"/center-settings.apk"),
                                                   L"", L"1001"}));
    // Nothing has been pumped since the call, so the page switch and the new tile must come from
    // within downloadGame itself.
    EXPECT_EQ(ZPMainFrame::PageLocalGames, frame_->currentPage());
    ZPGameItemContainer* tile = frame_->gameList().tile(kPackage);
    ASSERT_NE(nullptr, tile);
    EXPECT_FALSE(visible(L"noGamePage"));

    // Collects the label modes in the order they appear, starting with the current one. A mode is
    // added when it differs from the last, so a label falling back to an earlier mode would show
    // up as an extra entry.
    std::vector<int> modes{tile->labelMode()};
    ASSERT_TRUE(test::pumpUntil(
        [&] {
            // The label is sampled before the record's status. When the wait ends on a ready
            // record, the list already has whatever the tile showed at that moment, so the label
            // must not lag behind the library.
            if (modes.back() != tile->labelMode())
                modes.push_back(tile->labelMode());
            const GameRecord* r = games_->find(kPackage, 0);
            return r && r->status == GameReady;
        },
        90000));
    EXPECT_EQ((std::vector<int>{ZPGameItemContainer::LabelProgress, ZPGameItemContainer::LabelInstalling,
                                ZPGameItemContainer::LabelReady}),
              modes);
    EXPECT_EQ(L"启动", tile->label()->startButton()->GetText());
    // The page passed no activity, so this value has to come from the downloaded APK.
    EXPECT_EQ(kActivity, games_->find(kPackage, 0)->activity);
    EXPECT_NE(std::string::npos, test::readFile(test::binDir() + L"gamelist.xml").find("package=\"io.appium.settings\""));

    // The start button appears under the mouse and starts the game.
    test::pumpFor(300);
    // The first move shows the start button and the later one goes onto it. Its position is read
    // after the pump, because before the layout it would be out of date.
    mouse(WM_MOUSEMOVE, centre(tile->label()->GetPos()));
    test::pumpFor(100);  // the shown button gets its place in the next layout
    const POINT start = centre(tile->label()->startButton()->GetPos());
    ASSERT_TRUE(tile->label()->startButton()->IsVisible());
    mouse(WM_MOUSEMOVE, start);
    mouse(WM_LBUTTONDOWN, start);
    mouse(WM_LBUTTONUP, start);
    ASSERT_TRUE(test::pumpUntil([&] { return test::fakeState(emulator_, L"instance0", L"foreground") == kPackage; },
                                30000));
    // The log is checked for the full component name, package and activity together. At least one
    // match is asked for, so a repeated start command does not fail the test.
    EXPECT_GE(count(calls(), "shell am start -n io.appium.settings/io.appium.settings.Settings"), 1u);
    EXPECT_TRUE(notices_.empty());
}

TEST_F(MainFrameTest, DroppedAndCommandLineApksAreAddedAndBrokenOnesChangeNothing) {
    // The watch has to exist before the window, since the line it looks for is written while the
    // window is being opened.
    test::LogWatch log;
    ASSERT_NO_FATAL_FAILURE(open(true));
    // Explorer runs unelevated, so an elevated window lets its drops through
    // the message filter. Wine starts programs elevated and does not enforce
    // the filter: the log shows the change for the window.
    ASSERT_TRUE(utility::usystem::isElevated());
    wchar_t allowed[100] = {};
    // _snwprintf writes no terminator when the text fills the limit. With 99 of 100 characters
    // allowed and the array zeroed, the last one stays zero.
    _snwprintf(allowed, 99, L"drops from less privileged programs allowed, window = %p",
             static_cast<void*>(frame_->GetHWND()));
    EXPECT_TRUE(log.has(allowed));

    // A drop without an APK, and a broken APK.
    std::wstring text = root_ + L"\\notes.txt";
    std::wstring broken = root_ + L"\\broken.apk";
    ASSERT_TRUE(test::writeFile(text, "text"));
    ASSERT_TRUE(test::writeFile(broken, "not a zip"));
    // With no APK in the drop the notice comes during the message itself. A broken APK is reported
    // later, so the next step has to wait for its notice.
    drop({text});
    ASSERT_EQ(1u, notices_.size());
    EXPECT_EQ(L"请拖入扩展名为apk的文件", notices_[0].text);
    // The text file in front is passed over and the APK behind it is the one examined, so the
    // parse error appears and not the notice about extensions.
    drop({text, broken});
    ASSERT_TRUE(test::pumpUntil([&] { return notices_.size() == 2; }, 30000));
    EXPECT_EQ(L"apk文件解析错误！", notices_[1].text);
    EXPECT_EQ(L"提示", notices_[1].title);
    EXPECT_EQ(0, frame_->gameList().tileCount());
    EXPECT_TRUE(games_->mainGames().empty());

    // Two APKs dropped: the first is added, the second is not looked at.
    drop({fixtureApk(), broken});
    ASSERT_TRUE(test::pumpUntil([&] { return frame_->gameList().tile(kPackage) != nullptr; }, 30000));
    // Gives the broken second file time to raise a parse error; the notice count staying at 2
    // shows that nobody tried to read it.
    test::pumpFor(1000);
    EXPECT_EQ(2u, notices_.size());
    // Tile and record both go, so that a tile found in the next step can only come from the
    // command line's APK.
    frame_->gameList().removeTile(kPackage);
    games_->delGame(kPackage, false);

    // The command line's APK waits for the emulator check, then is added once.
    frame_->setStartApk(fixtureApk());
    // The check is reported twice, as if the emulator had been looked for again. The APK must be
    // used up by the first report; the library holding one game at the end shows that.
    frame_->onPlayerChecked(1);
    frame_->onPlayerChecked(1);
    ASSERT_TRUE(test::pumpUntil([&] { return frame_->gameList().tile(kPackage) != nullptr; }, 30000));
    EXPECT_EQ(ZPMainFrame::PageLocalGames, frame_->currentPage());
    ASSERT_TRUE(test::pumpUntil(
        [&] {
            const GameRecord* r = games_->find(kPackage, 0);
            return r && r->status == GameReady;
        },
        60000));
    EXPECT_EQ(1u, games_->mainGames().size());
    EXPECT_FALSE(visible(L"noGamePage"));
    EXPECT_TRUE(visible(L"localApkBtn2"));
    EXPECT_EQ(2u, notices_.size());
}

// A dropped xapk: its base APK names the game, its splits install together,
// and the library keeps the bundle as the game's file.
TEST_F(MainFrameTest, ADroppedBundleInstallsWholeAndTheLibraryKeepsTheBundle) {
    ASSERT_NO_FATAL_FAILURE(open(true));
    auto entry = [](const char* name, const std::string& data) {
        test::ZipBuilderEntry e;
        e.name = name;
        e.data = data;
        return e;
    };
    const std::wstring bundle = root_ + L"\\Appium Settings.xapk";
    // The manifest marks one file as the base and lists the other as a split. The base carries the
    // package name under which the library later finds the game.
    ASSERT_TRUE(test::writeFile(
        bundle, test::buildZip({entry("manifest.json", R"({"package_name": "io.appium.settings", "split_apks": [
                                          {"file": "io.appium.settings.apk", "id": "base"},
                                          {"file": "split_config.xxhdpi.apk", "id": "config.xxhdpi"}]})"),
                                entry("io.appium.settings.apk", test::readFile(fixtureApk())),
                                entry("split_config.xxhdpi.apk",
                                      test::readFile(std::wstring(ZP_FIXTURE_DIR) +
                                                     L"apk\\splits\\split_config.xxhdpi.apk"))})));
    drop({bundle});
    ASSERT_TRUE(test::pumpUntil(
        [&] {
            const GameRecord* r = games_->find(kPackage, 0);
            return r && r->status == GameReady;
        },
        60000));
    // The record points at the dropped bundle itself, not at an APK taken out of it.
    EXPECT_EQ(bundle, games_->find(kPackage, 0)->apkpath);
    EXPECT_EQ(L"io.appium.settings.apk|split_config.xxhdpi.apk",
              test::fakeState(emulator_, L"instance0", L"installmultiple"));
    EXPECT_TRUE(notices_.empty());
}

TEST_F(MainFrameTest, ContextMenuStartsDeletesAfterConfirmationAndAddsInstances) {
    // One finished and one unfinished game, since the menu depends on how far the game has come.
    addRecord(kPackage, L"设置", 100, 100);
    addRecord(L"com.paused.game", L"暂停", 10, 100);
    ASSERT_NO_FATAL_FAILURE(open(true));
    player_.driver()->startPlayer(0);
    // The record alone does not put the game into the emulator. It is installed directly, so that
    // the start entry has something to start.
    ASSERT_TRUE(player_.driver()->installApk(fixtureApk(), kPackage));

    frame_->selectGame(L"com.paused.game", 0);
    // A game still being downloaded can just be deleted. A ready one can also be started, copied
    // and given a shortcut; the empty name in its list stands for the separator.
    EXPECT_EQ(std::vector<std::wstring>{L"MENU_DEL"}, frame_->menuItems());
    frame_->selectGame(kPackage, 0);
    EXPECT_EQ((std::vector<std::wstring>{L"MENU_APP", L"MENU_DEL", L"MENU_ADD", L"", L"MENU_SHORTCUT"}),
              frame_->menuItems());

    frame_->onMenuItem(L"MENU_APP");
    ASSERT_TRUE(test::pumpUntil([&] { return test::fakeState(emulator_, L"instance0", L"foreground") == kPackage; },
                                30000));

    frame_->onMenuItem(L"MENU_ADD");
    // The record of the copy exists as soon as the menu entry returns, while the emulator instance
    // behind it is created later and has to be waited for.
    ASSERT_NE(nullptr, games_->find(kPackage, 1));
    EXPECT_EQ(L"设置-1", games_->find(kPackage, 1)->gamename);
    ASSERT_TRUE(test::pumpUntil([&] { return player_.driver()->playerExist(1); }, 30000));

    // The selection is still the main instance, index 0, even though a copy has just been added,
    // so the question names the original game.
    frame_->onMenuItem(L"MENU_DEL");
    ASSERT_EQ(1u, questions_.size());
    EXPECT_EQ(L"确定要删除游戏【设置】吗？", questions_[0].text);
    EXPECT_EQ(L"操作提示", questions_[0].title);
    EXPECT_NE(nullptr, frame_->gameList().tile(kPackage)) << "nothing happens before the confirmation";
    questions_[0].confirm();
    EXPECT_EQ(nullptr, frame_->gameList().tile(kPackage));
    EXPECT_EQ(nullptr, games_->find(kPackage, 0));
    // The tile left is the paused game's. The copy with index 1 has a record but no tile of its
    // own.
    EXPECT_EQ(1, frame_->gameList().tileCount());
    // The tile and the record vanish at once, but the uninstall command goes to the emulator in
    // the background, so the log is polled.
    EXPECT_TRUE(test::pumpUntil([&] { return calls().find("uninstallapk --index 0") != std::string::npos; }, 10000));

    // Deleting the last game shows the empty page and widens the panel.
    frame_->selectGame(L"com.paused.game", 0);
    frame_->onMenuItem(L"MENU_DEL");
    // This is the second question of the test, so the newest entry is confirmed; the first one has
    // already been used.
    questions_.back().confirm();
    EXPECT_TRUE(visible(L"noGamePage"));
    EXPECT_FALSE(visible(L"localApkBtn2"));
    EXPECT_EQ(388, find(L"downloadPlayerProcess")->GetFixedWidth());
}

TEST_F(MainFrameTest, TileMenuIsThePopupMenuAndItsShortcutEntryMakesADesktopShortcut) {
    // Creating a shell link uses COM, so COM is initialized on this thread before the menu entry
    // can be chosen.
    CoInitialize(nullptr);
    addRecord(kPackage, L"设置", 100, 100);
    ASSERT_NO_FATAL_FAILURE(open(false));
    ZPGameItemContainer* tile = frame_->gameList().tile(kPackage);
    ASSERT_NE(nullptr, tile);
    POINT at{200, 220};
    // Sent in the form the tile label posts it: the label's address in wParam and the client
    // position in lParam. Sending instead of posting means the menu exists when the call returns.
    SendMessageW(frame_->GetHWND(), ZPControlContext::kLabelButtonRightDown,
                 reinterpret_cast<WPARAM>(tile->label()), MAKELPARAM(at.x, at.y));
    ZPMenuWnd* menu = ZPMenuWnd::current();
    ASSERT_NE(nullptr, menu);
    // A 2-pixel edge, four entries of 32 pixels and a 1-pixel separator: 2 + 128 + 1 = 131.
    EXPECT_EQ(2 + 4 * 32 + 1, menu->menuHeight());
    // The third entry covers 66 to 97, so 93 still belongs to it. The separator takes row 98 and
    // the shortcut entry begins at 99, the next position tested.
    EXPECT_EQ(L"MENU_ADD", menu->itemAt(2 + 3 * 32 - 5));
    EXPECT_EQ(L"MENU_SHORTCUT", menu->itemAt(2 + 3 * 32 + 1));
    RECT rc{};
    GetWindowRect(menu->GetHWND(), &rc);
    // Turns the point into screen coordinates in place, which is possible now that the message
    // with the client position has been sent. The menu's top left corner must lie exactly there.
    ClientToScreen(frame_->GetHWND(), &at);
    EXPECT_EQ(at.x, rc.left);
    EXPECT_EQ(at.y, rc.top);

    const std::wstring link = systemtools::desktopDir() + L"\\设置.lnk";
    // A link left by an earlier run would make the check below pass without the menu having done
    // anything.
    DeleteFileW(link.c_str());
    // The handle is kept apart, because the click closes the menu and the menu object may be gone
    // when the wait asks about the window.
    const HWND menuWindow = menu->GetHWND();
    // With a height of 131 this presses at 121, inside the last entry.
    SendMessageW(menuWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, menu->menuHeight() - 10));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(link.c_str()));
    EXPECT_TRUE(test::pumpUntil([&] { return !IsWindow(menuWindow); }, 3000));
    DeleteFileW(link.c_str());

    // The title bar's menu button opens the main menu below its left corner.
    std::vector<POINT> opened;
    frame_->showMainMenu = [&](int x, int y) { opened.push_back(POINT{x, y}); };
    const RECT button = find(L"titlemenubtn")->GetPos();
    mouse(WM_MOUSEMOVE, centre(button));
    mouse(WM_LBUTTONDOWN, centre(button));
    mouse(WM_LBUTTONUP, centre(button));
    POINT corner{button.left, button.bottom};
    ClientToScreen(frame_->GetHWND(), &corner);
    ASSERT_EQ(1u, opened.size());
    EXPECT_EQ(corner.x, opened[0].x);
    EXPECT_EQ(corner.y, opened[0].y);
    CoUninitialize();
}

TEST_F(MainFrameTest, CloseButtonFollowsTheStoredChoice) {
    ASSERT_NO_FATAL_FAILURE(open(false));
    int reminders = 0;
    frame_->showExitWindow = [&] { ++reminders; };
    // Expected outcomes by stored value: 0 hides the window, 1 closes it, and both 2 and a missing
    // file ask. The closing case has to stay last, because no window is left afterwards.
    struct Case {
        const char* setting;  // "" = no setting file
        bool hidden;
        bool asked;
        bool closed;
    } cases[] = {
        {"0", true, false, false},
        {"", false, true, false},
        {"2", false, true, false},
        {"1", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        DeleteFileW((test::binDir() + L"setting.ini").c_str());
        if (*c.setting) {
            ASSERT_TRUE(test::writeFile(test::binDir() + L"setting.ini",
                                        std::string("[setting]\r\nexit=") + c.setting + "\r\n"));
        }
        // The case before may have hidden the window; it is shown again so that being hidden can
        // be blamed on this case.
        frame_->ShowWindow(true, true);
        reminders = 0;
        frame_->closeByRule();
        test::pumpFor(200);
        EXPECT_EQ(c.closed, !IsWindow(frame_->GetHWND()));
        // A closed window is not visible either, so the hidden check makes sense just for a window
        // that still exists.
        if (!c.closed) {
            EXPECT_EQ(c.hidden, !IsWindowVisible(frame_->GetHWND()));
        }
        EXPECT_EQ(c.asked, reminders == 1);
    }
}

TEST_F(MainFrameTest, EscapeDoesNotCloseAndTabsSwitchPages) {
    ASSERT_NO_FATAL_FAILURE(open(false));
    MSG msg{frame_->GetHWND(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    // The key is tried by both routes: through the kit's message filter, where a message loop
    // would pass it first, and then straight to the window procedure.
    windowkit::CPaintManagerUI::TranslateMessage(&msg);
    SendMessageW(frame_->GetHWND(), WM_KEYDOWN, VK_ESCAPE, 0);
    test::pumpFor(200);
    EXPECT_TRUE(IsWindowVisible(frame_->GetHWND()));

    // This message switches the page, with the page number in wParam; 0 is the local games page.
    PostMessageW(frame_->GetHWND(), 1324, 0, 0);
    test::pumpFor(100);
    EXPECT_EQ(ZPMainFrame::PageLocalGames, frame_->currentPage());
    EXPECT_TRUE(visible(L"localtionGamePage"));
    EXPECT_TRUE(visible(L"vLine1"));
    EXPECT_TRUE(visible(L"vLine2"));
    EXPECT_FALSE(visible(L"vLine3"));
    // A number outside the known pages must leave the current page as it is, not show an empty
    // one.
    PostMessageW(frame_->GetHWND(), 1324, 7, 0);  // no such page
    test::pumpFor(100);
    EXPECT_EQ(ZPMainFrame::PageLocalGames, frame_->currentPage());
}

// Each control's notification reaches its own handler, and a type the
// control does not handle changes nothing.
TEST_F(MainFrameTest, NotificationsReachTheHandlerOfTheirControl) {
    ASSERT_NO_FATAL_FAILURE(open(false));
    const std::wstring noNotice;
    // The steps run one after another in the same window, so each row describes the state left by
    // all rows before it. Moving or removing a row changes what the later ones must expect. The
    // last row, for example, has no search tip because the row above it hid the tip.
    const struct {
        const wchar_t* type;
        const wchar_t* name;
        int page;  // the page shown afterwards
        bool recommendations;
        bool searchTip;
        std::wstring notice;  // the notice it gives, if any
    } steps[] = {
        {L"click", L"multiPlayerBtn", ZPMainFrame::PageGameCenter, false, true, noNotice},
        {L"click", L"btnLocationGame", ZPMainFrame::PageLocalGames, false, true, noNotice},
        {L"click", L"packageCenterBtn", ZPMainFrame::PagePackageCenter, false, true, noNotice},
        {L"click", L"btnWebGame", ZPMainFrame::PageGameCenter, false, true, noNotice},
        {L"click", L"btnLocationGame", ZPMainFrame::PageLocalGames, false, true, noNotice},
        {L"click", L"GratefulGameBtn", ZPMainFrame::PageLocalGames, true, true, noNotice},
        {L"setfocus", L"GratefulGameBtn", ZPMainFrame::PageLocalGames, true, true, noNotice},
        {L"click", L"multiPlayerBtn", ZPMainFrame::PageLocalGames, false, true, noNotice},
        {L"click", L"addMulGameBtn", ZPMainFrame::PageLocalGames, false, true, L"请先选择游戏再添加"},
        {L"click", L"launchPlayerBtn", ZPMainFrame::PageLocalGames, false, true, L"请等待模拟器安装完成！"},
        {L"setfocus", L"editSearch", ZPMainFrame::PageLocalGames, false, false, noNotice},
        {L"killfocus", L"editSearch", ZPMainFrame::PageLocalGames, false, true, noNotice},
        {L"click", L"searchtipLabel", ZPMainFrame::PageLocalGames, false, false, noNotice},
        {L"click", L"addGameItemBtn", ZPMainFrame::PageGameCenter, false, false, noNotice},
    };
    for (const auto& step : steps) {
        // The names are plain ASCII, so copying them character by character into a narrow string
        // is enough for the trace that marks a failing step.
        SCOPED_TRACE(testing::Message() << std::string(step.type, step.type + wcslen(step.type)) << " "
                                        << std::string(step.name, step.name + wcslen(step.name)));
        // Notices are counted per step, so those of the step before are dropped first.
        notices_.clear();
        // The notification is handed to the manager directly instead of being caused by the mouse,
        // so a step does not depend on where its control lies or whether it is shown.
        frame_->GetPaintManager().SendNotify(find(step.name), step.type);
        EXPECT_EQ(step.page, frame_->currentPage());
        EXPECT_EQ(step.recommendations, visible(L"listGratefulGame"));
        EXPECT_EQ(step.searchTip, visible(L"searchtipLabel"));
        EXPECT_EQ(step.notice.empty() ? 0u : 1u, notices_.size());
        if (!notices_.empty()) {
            EXPECT_EQ(step.notice, notices_.front().text);
        }
    }
}

TEST_F(MainFrameTest, EmulatorDownloadPanelShowsTruncatedProgress) {
    ASSERT_NO_FATAL_FAILURE(open(false));
    // One byte short of 5 MB out of 20 MB. Rounding would give 5M and 25%; cutting off the
    // fraction gives 4M and 24%.
    frame_->showPlayerProgress(5 * 1048576 - 1, 20 * 1048576);
    EXPECT_EQ(L"运行游戏需要模拟器支持，正在下载模拟器(4M/20M)", find(L"downloadPlyerTipLabel")->GetText());
    EXPECT_EQ(L"24%", find(L"downloadProcessLabel")->GetText());
    // An empty address ends the download before it starts. The panel then shows the install error,
    // not the download error, and the progress layout gives way to it.
    frame_->onPlayerUrl(L"");
    EXPECT_TRUE(visible(L"downloadPlayerErrorLayout"));
    EXPECT_TRUE(visible(L"errorTipLabel_install"));
    EXPECT_FALSE(visible(L"errorTipLabel_download"));
    EXPECT_FALSE(visible(L"downloadPlayerLayout"));
}

// The emulator installer must pass the signature check before it runs: a
// refused one is deleted, never runs, and the panel says why; a trusted one
// goes on to its install.
TEST_F(MainFrameTest, ARefusedEmulatorInstallerIsToldOnThePanel) {
    ASSERT_TRUE(test::signing::writeSettings(test::binDir(), L""));
    ASSERT_NO_FATAL_FAILURE(open(false));
    SetEnvironmentVariableW(L"ZP_FAKE_PLAYER_KIND", L"twoex");
    SetEnvironmentVariableW(L"ZP_FAKE_PLAYER_DIR", emulator_.c_str());
    const std::wstring installer = downloadedprogram::folder() + L"zpplayer_install.exe";
    // Publishes a signed or unsigned build under its own web path and returns the address. It uses
    // EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
    auto serve = [](const std::string& name, test::signing::Variant variant) {
        EXPECT_TRUE(test::WebStub::publish(name, test::readFile(test::signing::program(L"zpplayer_install", variant))));
        return test::WebStub::url(L"/" + utility::ustring::toWString(name));
    };

    frame_->onPlayerUrl(serve("mf-unsigned/zpplayer_install.exe", test::signing::Unsigned));
    ASSERT_TRUE(test::pumpUntil([&] { return visible(L"downloadPlayerErrorLayout"); }, 30000));
    EXPECT_TRUE(visible(L"errorTipLabel_verify"));
    EXPECT_FALSE(visible(L"errorTipLabel_install"));
    EXPECT_FALSE(visible(L"downloadPlayerLayout"));
    EXPECT_EQ(L"下载的模拟器未通过校验，您可下载后手动安装，{u}访问官网{/u}", find(L"errorTipLabel_verify")->GetText());
    EXPECT_TRUE(uitest::savePng(frame_->GetHWND(), uitest::screenshotDir() + L"mainframe-player-refused.png"));
    // The error panel may show before a wrongly started installer has done its work. The extra
    // second gives such a run time to create the folder that must not exist.
    test::pumpFor(1000);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(installer.c_str())) << "a refused installer is deleted";
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(emulator_.c_str())) << "the refused installer ran";

    // The same window gets a second address after the refusal, so this also shows that the error
    // state does not block another attempt.
    frame_->onPlayerUrl(serve("mf-signed/zpplayer_install.exe", test::signing::Signed));
    EXPECT_TRUE(test::pumpUntil([&] { return GetFileAttributesW(emulator_.c_str()) != INVALID_FILE_ATTRIBUTES; },
                                60000)) << "the trusted installer did not run";
    EXPECT_EQ(L"正在安装模拟器，请稍候...", find(L"downloadPlyerTipLabel")->GetText());
    // The variables belong to the whole test process and would otherwise reach programs started by
    // later tests.
    SetEnvironmentVariableW(L"ZP_FAKE_PLAYER_KIND", nullptr);
    SetEnvironmentVariableW(L"ZP_FAKE_PLAYER_DIR", nullptr);
}

// Screenshots of each page with tiles in several states; the browser pages
// stay empty under Wine, which has no HTML engine.
TEST_F(MainFrameTest, PagesRenderWithTilesAndChineseText) {
    // One record for each look of a tile: complete, partly loaded, unknown size, and listed
    // without having been downloaded. They are written before the window opens, so the tiles come
    // from the library file.
    addRecord(L"com.ready.game", L"王者荣耀", 100, 100);
    addRecord(L"com.paused.game", L"开心消消乐", 30, 100);
    addRecord(L"com.never.sized", L"未知大小", -1, -1);
    addRecord(L"com.installer.game", L"预装游戏", -1, -1, false);
    ASSERT_NO_FATAL_FAILURE(open(false));
    frame_->showPlayerProgress(3 * 1048576, 20 * 1048576);

    struct Shot {
        int page;
        const wchar_t* file;
    } shots[] = {{ZPMainFrame::PageLocalGames, L"mainframe-games.png"},
                 {ZPMainFrame::PageGameCenter, L"mainframe-gamecenter.png"},
                 {ZPMainFrame::PagePackageCenter, L"mainframe-packages.png"}};
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.file);
        frame_->selectPage(shot.page);
        test::pumpFor(400);
        int w = 0, h = 0;
        const std::vector<DWORD> pixels = uitest::capture(frame_->GetHWND(), w, h);
        ASSERT_EQ(1000, w);
        // A blank area has one colour or very few. More than 8 different ones mean that text or a
        // picture was really drawn.
        EXPECT_GT(uitest::coloursIn(pixels, w, find(L"titlebar")->GetPos()), 8u) << "title bar blank";
        if (shot.page == ZPMainFrame::PageLocalGames) {
            for (const wchar_t* package : {L"com.ready.game", L"com.paused.game"}) {
                ZPGameItemContainer* tile = frame_->gameList().tile(package);
                ASSERT_NE(nullptr, tile);
                EXPECT_GT(uitest::coloursIn(pixels, w, tile->GetPos()), 8u) << "tile blank";
            }
            // Nine-grid pictures cover their controls: inside the corners
            // no pixel shows the window behind the control.
            const struct {
                const char* what;
                windowkit::CControlUI* control;
            } grids[] = {{"local APK button", find(L"localApkBtn2")}, {"search box", find(L"editSearch")->GetParent()}};
            for (const auto& grid : grids) {
                const RECT rc = grid.control->GetPos();
                // The reference colour is the pixel just left of the control at half its height,
                // where the window behind shows. If that colour turns up inside the control, its
                // picture has a gap.
                const DWORD behind = pixels[static_cast<size_t>((rc.top + rc.bottom) / 2) * w + rc.left - 1];
                // Four pixels are left out on each side, because the rounded corners may rightly
                // let the background through.
                const RECT inside{rc.left + 4, rc.top + 4, rc.right - 4, rc.bottom - 4};
                EXPECT_EQ(0u, uitest::pixelsOf(pixels, w, inside, behind)) << grid.what;
            }
        }
        EXPECT_TRUE(uitest::savePng(frame_->GetHWND(), uitest::screenshotDir() + shot.file));
    }
    windowkit::CPaintManagerUI& pm = frame_->GetPaintManager();
    auto* title = static_cast<windowkit::CLabelUI*>(find(L"titlename"));
    // Missing glyphs would be drawn as boxes and still count as many colours, so the font is asked
    // about the text directly.
    EXPECT_TRUE(uitest::fontHasGlyphs(pm.GetFont(title->GetFont()), title->GetText()));
    auto* name = frame_->gameList().tile(L"com.ready.game")->label()->nameLabel();
    EXPECT_TRUE(uitest::fontHasGlyphs(pm.GetFont(name->GetFont()), name->GetText()));

    // The tiles' looks by record.
    EXPECT_EQ(ZPGameItemContainer::LabelReady, frame_->gameList().tile(L"com.ready.game")->labelMode());
    EXPECT_EQ(ZPGameItemContainer::LabelProgress, frame_->gameList().tile(L"com.paused.game")->labelMode());
    // 30 of 100 received. The record with an unknown total has nothing to divide by and shows a
    // plain 0% below.
    EXPECT_EQ(L"30.0%", frame_->gameList().tile(L"com.paused.game")->label()->nameLabel()->GetText());
    EXPECT_EQ(ZPGameItemContainer::LabelProgress, frame_->gameList().tile(L"com.never.sized")->labelMode());
    EXPECT_EQ(L"0%", frame_->gameList().tile(L"com.never.sized")->label()->nameLabel()->GetText());
    ZPGameItemContainer* preset = frame_->gameList().tile(L"com.installer.game");
    EXPECT_EQ(ZPGameItemContainer::LabelNotDownloaded, preset->labelMode());
    EXPECT_EQ(L"安装", preset->label()->startButton()->GetText());
}

// The two pages hand the user to each other.
TEST_F(MainFrameTest, GameAndPackageCentersSwitchToEachOther) {
    ASSERT_NO_FATAL_FAILURE(open(false));
    frame_->selectPage(ZPMainFrame::PageLocalGames);
    ASSERT_EQ(S_OK, callExternal(L"showPackageCenter", {L"a", L"b", L"c"}));
    EXPECT_EQ(ZPMainFrame::PagePackageCenter, frame_->currentPage());
    EXPECT_NE(nullptr, frame_->packageCenter().browser());
    EXPECT_TRUE(visible(L"loadingLayout")) << "the page has not loaded";

    LONG id = 0;
    // The callExternal helper reaches the game center, so the package page is called through its
    // own dispatch: look up the id of the name, then invoke it.
    ASSERT_EQ(S_OK, frame_->packageCenter().getIdOfName(L"showGameCenter", id));
    ASSERT_EQ(S_OK, frame_->packageCenter().invoke(id, {L"x", L"y", L"z"}, nullptr));
    EXPECT_EQ(ZPMainFrame::PageGameCenter, frame_->currentPage());

    // A loaded package page takes the place of the loading animation once
    // its tab is current again.
    frame_->packageCenter().onBrowserEvent(DISPID_DOCUMENTCOMPLETE, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr,
                                           nullptr, nullptr);
    EXPECT_TRUE(visible(L"loadingLayout")) << "the game center has not loaded";
    frame_->selectPage(ZPMainFrame::PagePackageCenter);
    EXPECT_FALSE(visible(L"loadingLayout"));

    // Keys go to the page they were typed into (Tab, copy and paste in its
    // form fields), whichever it is, and to no page when typed elsewhere.
    const HWND gameHost = frame_->gameCenter().browser()->hostWindow();
    const HWND packageHost = frame_->packageCenter().browser()->hostWindow();
    ASSERT_NE(nullptr, gameHost);
    ASSERT_NE(nullptr, packageHost);
    EXPECT_EQ(&frame_->gameCenter(), frame_->pageHolding(gameHost));
    EXPECT_EQ(&frame_->packageCenter(), frame_->pageHolding(packageHost));
    // A real page has its own windows inside the host window. This edit field plays one of them,
    // to show that a window below the host is matched to its page, not just the host itself.
    const HWND field = CreateWindowExW(0, L"EDIT", L"", WS_CHILD, 0, 0, 50, 20, packageHost, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, field);
    EXPECT_EQ(&frame_->packageCenter(), frame_->pageHolding(field));
    EXPECT_EQ(nullptr, frame_->pageHolding(frame_->GetHWND()));
    // A null window, as when nothing has the keyboard focus, belongs to no page and must be
    // accepted.
    EXPECT_EQ(nullptr, frame_->pageHolding(nullptr));
    DestroyWindow(field);
}

// The pages' gift codes: a new one replaces the box still open.
TEST_F(MainFrameTest, GiftCodeBoxesComeOneAtATime) {
    ASSERT_NO_FATAL_FAILURE(open(false));
    // Lists the top-level windows of the box's class. Each search starts behind the window found
    // last, so the loop visits them one by one and ends when the search returns null.
    auto boxes = [] {
        std::vector<HWND> found;
        for (HWND w = nullptr; (w = FindWindowExW(nullptr, w, L"messagebox_ex", nullptr)) != nullptr;)
            found.push_back(w);
        return found;
    };
    ASSERT_EQ(S_OK, callExternal(L"showMessagebox", {L"0", L"礼包领取成功", L"CODE-1"}));
    ASSERT_EQ(1u, boxes().size());
    ASSERT_EQ(S_OK, callExternal(L"showMessagebox", {L"0", L"礼包领取成功", L"CODE-2"}));
    LONG id = 0;
    // The third box comes from the other page, which shows that the two pages share the one-box
    // rule and do not keep a box each.
    ASSERT_EQ(S_OK, frame_->packageCenter().getIdOfName(L"showMessagebox", id));
    ASSERT_EQ(S_OK, frame_->packageCenter().invoke(id, {L"0", L"礼包领取成功", L"CODE-3"}, nullptr));
    test::pumpFor(200);
    const std::vector<HWND> open = boxes();
    ASSERT_EQ(1u, open.size());
    // The box is owned by the main window, so the system keeps it above that window and destroys
    // it along with it.
    EXPECT_EQ(frame_->GetHWND(), GetWindow(open[0], GW_OWNER));

    // Closed by the user, the box makes room for the next one.
    SendMessageW(open[0], WM_CLOSE, 0, 0);
    test::pumpFor(200);
    EXPECT_TRUE(boxes().empty());
    ASSERT_EQ(S_OK, callExternal(L"showMessagebox", {L"0", L"礼包领取成功", L"CODE-4"}));
    EXPECT_EQ(1u, boxes().size());
}

// The recommended list over the feed stand-in: a slow feed keeps the window
// answering; the rows then download, pause, resume and start their game.
TEST_F(MainFrameTest, RecommendedRowsFillFromASlowFeedAndDownloadResumeAndStartTheirGame) {
    const std::wstring stub = test::WebStub::url(L"");
    const std::string host(stub.begin(), stub.end());
    // The feed address must be on disk before open(), so the window asks the stub from the start.
    ASSERT_TRUE(test::writeFile(test::binDir() + L"service.ini", "[web]\r\nfeed=" + host + "\r\n"));
    ASSERT_TRUE(test::WebStub::publish("rec-settings.apk", test::readFile(fixtureApk())));
    // Hand-made feed: the game's download is slowed so that it can be paused.
    ASSERT_TRUE(test::WebStub::publish(
        "feed-getMenuList.json",
        "{\"result\":[{\"menuname\":\"\xE7\x83\xAD\xE9\x97\xA8\xE6\x8E\xA8\xE8\x8D\x90\",\"data\":["
        "{\"id\":1001,\"gamename\":\"\xE8\xAE\xBE\xE7\xBD\xAE\",\"game_size\":3076294,"
        "\"app_package_name\":\"io.appium.settings\",\"game_slt_url\":\"" + host + "/icon-none.png\","
        "\"app_download_url\":\"" + host + "/rec-settings.apk?delay=40\"},"
        "{\"id\":1002,\"gamename\":\"\xE4\xB8\x89\xE5\x9B\xBD\xE5\xBF\x97\",\"game_size\":52428800,"
        "\"app_package_name\":\"com.morlex.sanguo\",\"game_slt_url\":\"" + host + "/icon-none.png\","
        "\"app_download_url\":\"" + host + "/sanguo.apk\"}]}]}"));
    // The delay holds the feed back long enough for the asking thread below to probe the window
    // several times while the answer is pending.
    ASSERT_TRUE(test::WebStub::publish("feed-getMenuList.delay", "4000"));
    // Takes the published files away in its destructor, so this also happens when a failed ASSERT
    // leaves the test early. Other tests use the same stub and must not get this feed.
    struct Unpublish {
        ~Unpublish() {
            for (const char* name : {"feed-getMenuList.json", "feed-getMenuList.delay", "rec-settings.apk"})
                test::WebStub::unpublish(name);
        }
    } unpublish;

    ASSERT_NO_FATAL_FAILURE(open(true));
    player_.driver()->startPlayer(0);
    ZPRecommendList& list = frame_->recommendedList();
    EXPECT_EQ(0, list.rowCount());

    // Another thread asks the window every 100 ms while the feed is slow.
    std::atomic<bool> done{false};
    std::atomic<DWORD> slowest{0};
    std::atomic<int> unanswered{0};
    const HWND window = frame_->GetHWND();
    std::thread asker([&] {
        while (!done) {
            const DWORD start = GetTickCount();
            DWORD_PTR answer = 0;
            // WM_NULL does nothing, but the call returns only once the window's thread gets to it
            // or two seconds have passed. It therefore measures how long the window was busy.
            if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &answer))
                ++unanswered;
            // This thread is the only writer, so reading the old maximum and storing the new one
            // cannot lose an update.
            slowest = std::max<DWORD>(slowest, GetTickCount() - start);
            Sleep(100);
        }
    });
    const bool filled = test::pumpUntil([&] { return list.rowCount() == 2; }, 40000);
    // The thread is stopped and joined before the fill is asserted. Leaving the test with it still
    // joinable would end the whole program.
    done = true;
    asker.join();
    ASSERT_TRUE(filled);
    EXPECT_EQ(0, unanswered.load());
    EXPECT_LT(slowest.load(), 1000u);

    ZPGratefulGameItem* row = list.row(0);
    EXPECT_EQ(L"io.appium.settings", row->package());
    EXPECT_EQ(L"1001", row->gameid());
    EXPECT_EQ(L"安装", row->installButton()->GetText());
    // 3076294 bytes are about 2.93 MB and show as 2M, so the fraction is dropped. The second
    // game's 52428800 bytes are exactly 50 MB.
    EXPECT_EQ(L"2M", row->FindControlByName(L"apkSizeLabel")->GetText());
    EXPECT_EQ(L"50M", list.row(1)->FindControlByName(L"apkSizeLabel")->GetText());
    // The newest game's name is the search box's hint.
    EXPECT_TRUE(test::pumpUntil([&] { return find(L"searchtipLabel")->GetText() == L"三国志"; }, 10000));

    // The screenshot of the recommended list.
    test::pumpFor(300);
    int w = 0, h = 0;
    const std::vector<DWORD> pixels = uitest::capture(frame_->GetHWND(), w, h);
    EXPECT_GT(uitest::coloursIn(pixels, w, row->GetPos()), 8u) << "row blank";
    EXPECT_TRUE(uitest::savePng(frame_->GetHWND(), uitest::screenshotDir() + L"mainframe-recommended.png"));
    auto* name = static_cast<windowkit::CLabelUI*>(row->FindControlByName(L"gameNameLabel"));
    EXPECT_EQ(L"设置", name->GetText());
    EXPECT_TRUE(uitest::fontHasGlyphs(frame_->GetPaintManager().GetFont(name->GetFont()), name->GetText()));

    // Install: the game downloads on its tile; pausing the tile shows on the
    // row; the row's button resumes it.
    list.onInstall(row);
    ASSERT_NE(nullptr, frame_->gameList().tile(kPackage));
    EXPECT_EQ(L"下载中", row->installButton()->GetText());
    // Lets part of the file arrive, so that pausing has something to keep and the later request
    // can continue from it.
    test::pumpFor(500);
    frame_->gameList().onDownloadButtonClick(kPackage);
    // No messages are pumped between the click and these checks, so the record and the row's text
    // must both change within the call.
    EXPECT_EQ(GamePaused, games_->find(kPackage, 0)->status);
    EXPECT_EQ(L"暂停", row->installButton()->GetText());
    // The same row button has resumed, installed and started by the end of this test; what it does
    // depends on the state of the game's record.
    list.onInstall(row);
    EXPECT_EQ(L"下载中", row->installButton()->GetText());
    ASSERT_TRUE(test::pumpUntil([&] { return games_->find(kPackage, 0)->status == GameReady; }, 90000));
    EXPECT_EQ(L"启动", row->installButton()->GetText());
    // Pausing ends the first request, so continuing needs a second one for the same file.
    EXPECT_GE(test::WebStub::rangesOf("rec-settings.apk").size(), 2u) << "resumed, not restarted";

    // Ready: the button starts the game in the main instance.
    list.onInstall(row);
    ASSERT_TRUE(test::pumpUntil([&] { return test::fakeState(emulator_, L"instance0", L"foreground") == kPackage; },
                                30000));
    EXPECT_TRUE(notices_.empty());
}

// The copies of a game: two more instances are created in the stand-in
// emulator, renamed, started and deleted from their rows.
TEST_F(MainFrameTest, MultiInstanceRowsCreateRenameStartAndDeleteCopies) {
    addRecord(kPackage, L"设置", 100, 100);
    ASSERT_NO_FATAL_FAILURE(open(true));
    // addRecord writes just the library entry. The APK that a ready game would have in the apk
    // folder is put there by hand.
    ASSERT_TRUE(CopyFileW(fixtureApk().c_str(), (test::binDir() + L"apk\\io.appium.settings.apk").c_str(), FALSE));
    player_.driver()->startPlayer(0);
    ASSERT_TRUE(player_.driver()->installApk(fixtureApk(), kPackage));
    ZPMulGameListHelper& copies = frame_->mulGameList();

    // Without a selected game there is nothing to copy.
    click(find(L"multiPlayerBtn"));
    EXPECT_TRUE(visible(L"noPlayerControl"));

    // Selecting the tile shows its copies: only the main instance, which
    // offers neither renaming nor deleting.
    ZPGameItemContainer* tile = frame_->gameList().tile(kPackage);
    // The press goes 4 pixels into the corner, because the start button appears under the mouse
    // and a press on it would start the game instead of selecting the tile.
    const RECT label = tile->label()->GetPos();
    mouse(WM_MOUSEMOVE, POINT{label.left + 4, label.top + 4});
    mouse(WM_LBUTTONDOWN, POINT{label.left + 4, label.top + 4});
    mouse(WM_LBUTTONUP, POINT{label.left + 4, label.top + 4});
    ASSERT_EQ(tile, frame_->gameList().selectedTile());
    test::pumpFor(200);
    ASSERT_EQ(1, copies.rowCount());
    EXPECT_TRUE(visible(L"listMulPlayerLayout"));
    // A row shows its edit and delete buttons under the mouse, so the mouse has to be on the main
    // row before their absence means anything.
    mouse(WM_MOUSEMOVE, centre(copies.row(0)->GetPos()));
    EXPECT_FALSE(copies.row(0)->FindControlByName(L"mulEditBtn")->IsVisible());
    EXPECT_FALSE(copies.row(0)->FindControlByName(L"mulDelBtn")->IsVisible());

    // Two copies: each waits for its emulator instance behind the animation.
    for (int index = 1; index <= 2; ++index) {
        SCOPED_TRACE(index);
        click(find(L"addMulGameBtn"));
        // The record is made at once and marked as not installed. The row comes later, when the
        // instance exists, and until then the add button is disabled so that no second copy can be
        // requested.
        ASSERT_NE(nullptr, games_->find(kPackage, index));
        EXPECT_EQ(L"设置-" + std::to_wstring(index), games_->find(kPackage, index)->gamename);
        EXPECT_EQ(L"0", games_->find(kPackage, index)->installed);
        EXPECT_TRUE(visible(L"addMulPlayerLoadingControl"));
        EXPECT_FALSE(find(L"addMulGameBtn")->IsEnabled());
        // The main instance already has a row, so copy 1 brings the count to 2 and copy 2 to 3.
        ASSERT_TRUE(test::pumpUntil([&] { return copies.rowCount() == index + 1; }, 30000));
        EXPECT_FALSE(visible(L"addMulPlayerLoadingControl"));
        EXPECT_TRUE(find(L"addMulGameBtn")->IsEnabled());
        EXPECT_EQ(L"1", test::fakeState(emulator_, L"instance" + std::to_wstring(index), L"exists"));
    }

    // Rename the first copy; an empty name changes nothing.
    ZPMulGameItem* first = copies.row(1);
    mouse(WM_MOUSEMOVE, centre(first->GetPos()));
    ASSERT_TRUE(first->FindControlByName(L"mulEditBtn")->IsVisible());
    test::pumpFor(100);
    click(first->FindControlByName(L"mulEditBtn"));
    ASSERT_TRUE(first->editing());
    EXPECT_EQ(L"设置-1", first->editText());
    first->FindControlByName(L"mulNameEdit")->SetText(L"小号");
    // Moving the focus away from the name field is what commits the new name; there is no separate
    // confirm step.
    find(L"editSearch")->SetFocus();
    // The row is fetched again after each change, so the test does not hold on to a pointer from
    // before the list was updated.
    first = copies.row(1);
    EXPECT_FALSE(first->editing());
    EXPECT_EQ(L"小号", first->name());
    EXPECT_EQ(L"小号", games_->find(kPackage, 1)->gamename);
    // The library file is UTF-8, so the new name is looked for as its bytes.
    EXPECT_NE(std::string::npos, test::readFile(test::binDir() + L"gamelist.xml").find("gamename=\"\xE5\xB0\x8F\xE5\x8F\xB7\""));
    first->setEditing(true);
    first->FindControlByName(L"mulNameEdit")->SetText(L"");
    find(L"editSearch")->SetFocus();
    EXPECT_EQ(L"小号", games_->find(kPackage, 1)->gamename);

    // The screenshot of the list with its three rows.
    test::pumpFor(300);
    int w = 0, h = 0;
    const std::vector<DWORD> pixels = uitest::capture(frame_->GetHWND(), w, h);
    EXPECT_GT(uitest::coloursIn(pixels, w, copies.row(2)->GetPos()), 8u) << "row blank";
    EXPECT_TRUE(uitest::savePng(frame_->GetHWND(), uitest::screenshotDir() + L"mainframe-instances.png"));

    // Start the second copy in its own instance.
    click(copies.row(2)->FindControlByName(L"mulstartGameBtn"));
    ASSERT_TRUE(test::pumpUntil([&] { return test::fakeState(emulator_, L"instance2", L"foreground") == kPackage; },
                                60000));

    // Delete the first copy after the question.
    first = copies.row(1);
    mouse(WM_MOUSEMOVE, centre(first->GetPos()));
    test::pumpFor(100);
    click(first->FindControlByName(L"mulDelBtn"));
    ASSERT_EQ(1u, questions_.size());
    EXPECT_EQ(L"确定要删除游戏【小号】吗？", questions_[0].text);
    EXPECT_EQ(L"操作提示", questions_[0].title);
    EXPECT_NE(nullptr, games_->find(kPackage, 1)) << "nothing happens before the confirmation";
    questions_[0].confirm();
    EXPECT_EQ(nullptr, games_->find(kPackage, 1));
    EXPECT_EQ(2, copies.rowCount());
    // After the deletion, row 1 shows the copy with index 2. A row's position and its instance
    // index are different things, and the remaining copies keep their index.
    EXPECT_EQ(2, copies.row(1)->index());
    EXPECT_EQ(std::string::npos, test::readFile(test::binDir() + L"gamelist.xml").find("gamename=\"\xE5\xB0\x8F\xE5\x8F\xB7\""));
    EXPECT_TRUE(test::pumpUntil(
        [&] { return calls().find("uninstallapk --index 1 --packagename io.appium.settings") != std::string::npos; },
        10000));
    EXPECT_NE(nullptr, games_->find(kPackage, 0));

    // The next copy takes the freed index.
    click(find(L"addMulGameBtn"));
    // The lowest free index is 1, since 0 and 2 are taken. The name is built anew from the game
    // and that index, so the name given to the deleted copy does not return.
    ASSERT_NE(nullptr, games_->find(kPackage, 1));
    EXPECT_EQ(L"设置-1", games_->find(kPackage, 1)->gamename);
    // Its instance still exists: the row shows at once, without the animation.
    EXPECT_FALSE(visible(L"addMulPlayerLoadingControl"));
    EXPECT_EQ(3, copies.rowCount());
    // Three copies were added but two instances created, because deleting a copy removes the game
    // and leaves its instance for the next one.
    EXPECT_EQ(2u, count(calls(), "add --name"));
}

}  // namespace
