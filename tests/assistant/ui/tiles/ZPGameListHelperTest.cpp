#include "assistant/emulator/IPlayerCore.h"
#include "assistant/emulator/IPlayerDelegate.h"
#include "assistant/emulator/IconCache.h"
#include "assistant/emulator/ZPPlayerModel.h"
#include "assistant/games/IGameDelegate.h"
#include "assistant/games/ZPGameModel.h"
#include "assistant/ui/controls/ZPImageControl.h"
#include "assistant/ui/controls/ZPLabelBtnControl.h"
#include "assistant/ui/tiles/ZPGameListHelper.h"
#include "windowkit/UIContainer.h"
#include "windowkit/UILabel.h"

#include "tests/fakes/FakeEmulator.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UiTestSupport.h"
#include "tests/support/WebStub.h"

#include <gtest/gtest.h>

// The tiles of the local games page in a window of their own, over a game
// list beside the test program.
namespace {

const char kPage[] =
    "<VerticalLayout name='gameListLayout' vscrollbar='true'><Container name='gameList' height='110'>"
    "<Container name='gameItemAddLayout' float='true' pos='0,0,106,110'/></Container></VerticalLayout>";

struct Notice {
    std::wstring text;
    std::wstring title;
    std::function<void()> confirm;
};

class GameListTest : public ::testing::Test {
protected:
    void SetUp() override {
        uitest::useAssistantSkin();
        root_ = test::makeTempDir(L"tiles");
        clean();
        CreateDirectoryW((test::binDir() + L"apk").c_str(), nullptr);
        IconCache::instance().init();
    }
    void TearDown() override {
        list_.reset();
        player_.stop();
        test::removeFakeEmulator();
        clean();
        test::removeTree(root_);
    }
    void clean() {
        test::removeTree(test::binDir() + L"apk");
        DeleteFileW((test::binDir() + L"gamelist.xml").c_str());
    }
    void open() {
        games_ = std::make_unique<ZPGameModel>(test::binDir());
        games_->load();
        ASSERT_TRUE(host_.open(kPage, 800, 400));
        list_ = std::make_unique<ZPGameListHelper>(*games_, player_);
        list_->notice = [this](const std::wstring& text, const std::wstring& title, std::function<void()> ok) {
            notices_.push_back({text, title, std::move(ok)});
        };
        list_->onListEmpty = [this] { ++emptied_; };
        list_->buildFromLibrary(static_cast<windowkit::CContainerUI*>(host_.find(L"gameListLayout")));
    }
    void addRecords(int n) {
        ZPGameModel library(test::binDir());
        for (int i = 0; i < n; ++i) {
            GameRecord r;
            r.package = L"com.game" + std::to_wstring(i);
            r.gamename = L"游戏" + std::to_wstring(i);
            r.recvsize = r.totalsize = 10;
            r.status = GameReady;
            library.addGame(r);
        }
    }
    RECT placed(windowkit::CControlUI* c) { return c->GetFloatPos(); }
    RECT tileAt(const std::wstring& package) { return placed(list_->tile(package)); }

    std::wstring root_;
    uitest::HostWindow host_;
    ZPPlayerModel player_;
    std::unique_ptr<ZPGameModel> games_;
    std::unique_ptr<ZPGameListHelper> list_;
    std::vector<Notice> notices_;
    int emptied_ = 0;
};

bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(GameListTest, TilesSitSixToARowBeforeTheAddTile) {
    addRecords(7);
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_EQ(7, list_->tileCount());
    EXPECT_TRUE((RECT{0, 130, 106, 240}) == tileAt(L"com.game6"));
    EXPECT_TRUE((RECT{600, 0, 706, 110}) == tileAt(L"com.game5"));
    EXPECT_TRUE((RECT{120, 130, 226, 240}) == placed(list_->addTile()));
    EXPECT_EQ(240, list_->list()->GetFixedHeight());

    // Removing one moves the later ones up; the record stays.
    list_->removeTile(L"com.game1");
    EXPECT_EQ(nullptr, list_->tile(L"com.game1"));
    EXPECT_NE(nullptr, games_->find(L"com.game1", 0));
    EXPECT_TRUE((RECT{120, 0, 226, 110}) == tileAt(L"com.game2"));
    EXPECT_TRUE((RECT{0, 130, 106, 240}) == placed(list_->addTile()));
    list_->removeTile(L"com.game2");
    EXPECT_TRUE((RECT{600, 0, 706, 110}) == placed(list_->addTile()));
    EXPECT_EQ(110, list_->list()->GetFixedHeight());
}

// A large library has tiles for the rows in view only (the page is 400 high:
// rows 0 to 3); scrolling makes the rows that come into view, with their
// cached icons, and lets idle tiles that left it go, but not one at work.
TEST_F(GameListTest, ALargeLibraryHasTilesForTheRowsInViewOnly) {
    addRecords(1000);
    const std::string picture = test::readFile(ZP_FIXTURE_DIR L"..\\..\\skins\\assistant\\app_icon.png");
    ASSERT_TRUE(test::writeFile(IconCache::iconPath(L"com.game601"), picture));
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_EQ(1000, list_->tileCount());
    EXPECT_EQ(166 * 130 + 110, list_->list()->GetFixedHeight());
    EXPECT_TRUE((RECT{480, 166 * 130, 586, 166 * 130 + 110}) == placed(list_->addTile()));
    EXPECT_EQ(24 + 1, list_->list()->GetCount()) << "24 tiles and the add tile";
    EXPECT_NE(nullptr, list_->tile(L"com.game23"));
    EXPECT_EQ(nullptr, list_->tile(L"com.game24"));
    list_->tile(L"com.game1")->setSelected(true);

    auto* page = static_cast<windowkit::CContainerUI*>(host_.find(L"gameListLayout"));
    ASSERT_TRUE(test::pumpUntil([&] { return page->GetScrollRange().cy > 0; }, 5000));
    page->SetScrollPos(SIZE{0, 100 * 130});
    ZPGameItemContainer* shown = list_->tile(L"com.game601");
    ASSERT_NE(nullptr, shown);
    EXPECT_TRUE((RECT{120, 100 * 130, 226, 100 * 130 + 110}) == tileAt(L"com.game601"));
    EXPECT_EQ(L"游戏601", shown->label()->nameLabel()->GetText());
    auto* icon = static_cast<ZPImageControl*>(shown->FindControlByName(L"gameIcon"));
    EXPECT_NE(nullptr, icon->image()) << "a cached icon is there when its tile is shown";
    EXPECT_EQ(nullptr, static_cast<ZPImageControl*>(list_->tile(L"com.game600")->FindControlByName(L"gameIcon"))
                           ->image());
    ASSERT_TRUE(test::pumpUntil([&] { return list_->tile(L"com.game0") == nullptr; }, 5000));
    EXPECT_NE(nullptr, list_->tile(L"com.game1")) << "the selected tile stays";
    EXPECT_EQ(24 + 1 + 1, list_->list()->GetCount());

    // Back at the top the tiles are made again from their records.
    page->SetScrollPos(SIZE{0, 0});
    ASSERT_NE(nullptr, list_->tile(L"com.game0"));
    EXPECT_EQ(L"游戏0", list_->tile(L"com.game0")->label()->nameLabel()->GetText());
    EXPECT_TRUE(test::pumpUntil([&] { return list_->tile(L"com.game601") == nullptr; }, 5000));
    EXPECT_EQ(24 + 1, list_->list()->GetCount());

    // A game out of view that is acted upon gets its tile.
    list_->onTileClick(L"com.game999");
    EXPECT_NE(nullptr, list_->tile(L"com.game999"));
    IconCache::instance().clear();
    DeleteFileW(IconCache::iconPath(L"com.game601").c_str());
}

TEST_F(GameListTest, ProgressIsShownAtMostOnceASecondButTheEndAlways) {
    ASSERT_NO_FATAL_FAILURE(open());
    // A download that cannot connect: the tile keeps its downloading look.
    ASSERT_TRUE(list_->addDownloadTile(L"com.slow", L"慢", L"http://127.0.0.1:9/x.apk", L"", L"1"));
    ZPGameItemContainer* tile = list_->tile(L"com.slow");
    windowkit::CLabelUI* name = tile->label()->nameLabel();
    EXPECT_EQ(L"0%", name->GetText());
    EXPECT_EQ(GameDownloading, games_->find(L"com.slow", 0)->status);

    tile->showProgress(100, 1000);
    tile->showProgress(200, 1000);
    EXPECT_EQ(L"10.0%", name->GetText());
    tile->showProgress(1000, 1000);
    EXPECT_EQ(L"100.0%", name->GetText());
    EXPECT_EQ(1000, games_->find(L"com.slow", 0)->totalsize);

    // From the worker: many reports a second reach the window once, the last
    // one always.
    for (int i = 1; i <= 50; ++i)
        tile->onProgress(i, 100);
    tile->onProgress(100, 100);
    test::pumpFor(200);
    EXPECT_EQ(L"100.0%", name->GetText());

    // A failed transfer shows the game paused, ready to be resumed.
    tile->onFailed();
    ASSERT_TRUE(test::pumpUntil([&] { return games_->find(L"com.slow", 0)->status == GamePaused; }, 5000));

    // A finished body that is no APK: "正在安装", sizes 1 and 1, then the notice.
    std::wstring notApk = root_ + L"\\com.slow.apk";
    ASSERT_TRUE(test::writeFile(notApk, "no zip"));
    tile->onDownloadFinished(notApk);
    EXPECT_EQ(L"正在安装", name->GetText());
    EXPECT_EQ(1, games_->find(L"com.slow", 0)->recvsize);
    EXPECT_EQ(1, games_->find(L"com.slow", 0)->totalsize);
    ASSERT_TRUE(test::pumpUntil([&] { return !notices_.empty(); }, 30000));
    EXPECT_EQ(L"apk文件解析错误！", notices_[0].text);
    // The game is gone from the list file at once: a record with sizes 1
    // and 1 would come back ready after a restart, without an APK.
    EXPECT_EQ(nullptr, games_->find(L"com.slow", 0));
    ZPGameModel restarted(test::binDir());
    restarted.load();
    EXPECT_EQ(nullptr, restarted.find(L"com.slow", 0));
    notices_[0].confirm();
    EXPECT_EQ(nullptr, list_->tile(L"com.slow"));
}

TEST_F(GameListTest, RequestsForAPausedOrKnownGameResumeOrInstall) {
    ASSERT_NO_FATAL_FAILURE(open());
    // A slow transfer, so that it still runs while the requests come.
    ASSERT_TRUE(test::WebStub::publish("slow-p.apk", test::patternBytes(1 << 20, 7)));
    const std::wstring url = test::WebStub::url(L"/slow-p.apk?delay=200");
    const size_t asked = test::WebStub::rangesOf("slow-p.apk").size();
    ASSERT_TRUE(list_->addDownloadTile(L"com.p", L"P", url, L"", L""));
    // Paused once its request has reached the server, as a user pauses a
    // download under way.
    ASSERT_TRUE(test::pumpUntil([&] { return test::WebStub::rangesOf("slow-p.apk").size() > asked; }, 10000));
    list_->onDownloadButtonClick(L"com.p");
    EXPECT_EQ(GamePaused, games_->find(L"com.p", 0)->status);
    EXPECT_FALSE(list_->addDownloadTile(L"com.p", L"P", url, L"", L""));
    EXPECT_EQ(GameDownloading, games_->find(L"com.p", 0)->status);
    EXPECT_FALSE(list_->tile(L"com.p")->downloader()->isPaused());
    EXPECT_FALSE(list_->addDownloadTile(L"com.p", L"P", url, L"", L""));
    EXPECT_FALSE(list_->tile(L"com.p")->downloader()->isPaused()) << "a running download is left alone";

    // An APK already in the "apk" folder is installed without a download.
    ASSERT_TRUE(CopyFileW((std::wstring(ZP_FIXTURE_DIR) + L"apk\\io.appium.settings.apk").c_str(),
                          (test::binDir() + L"apk\\io.appium.settings.apk").c_str(), FALSE));
    ASSERT_TRUE(list_->addDownloadTile(L"io.appium.settings", L"设置", L"http://127.0.0.1:9/s.apk", L"", L""));
    ZPGameItemContainer* tile = list_->tile(L"io.appium.settings");
    EXPECT_EQ(nullptr, tile->downloader());
    EXPECT_EQ(ZPGameItemContainer::LabelInstalling, tile->labelMode());
    ASSERT_TRUE(test::pumpUntil([&] { return games_->find(L"io.appium.settings", 0) != nullptr; }, 30000));
    EXPECT_EQ(GameInstalling, games_->find(L"io.appium.settings", 0)->status);
    EXPECT_EQ(L"io.appium.settings.Settings", tile->activity());
}

// The page asks again for a game that is installing or ready: it learns the
// game's status, and the APK is not fetched again.
TEST_F(GameListTest, RequestsForAnInstallingOrReadyGameAnswerItsStatus) {
    addRecords(1);
    ASSERT_NO_FATAL_FAILURE(open());
    std::vector<int> published;
    games_->setStatusPage([&](const std::wstring&, int status) { published.push_back(status); });
    const std::wstring url = test::WebStub::url(L"/ready-again.apk");
    for (int status : {GameReady, GameInstalling}) {
        games_->find(L"com.game0", 0)->status = status;
        published.clear();
        EXPECT_FALSE(list_->addDownloadTile(L"com.game0", L"游戏0", url, L"", L""));
        EXPECT_EQ(std::vector<int>{status}, published);
        EXPECT_EQ(status, games_->find(L"com.game0", 0)->status);
        EXPECT_EQ(nullptr, list_->tile(L"com.game0")->downloader());
        EXPECT_EQ(ZPGameItemContainer::LabelReady, list_->tile(L"com.game0")->labelMode());
    }
}

// A game the installer registered starts its first download from "安装"; the
// file goes to the "apk" folder whatever path the record names.
TEST_F(GameListTest, APreRegisteredGameDownloadsIntoTheApkFolderOnly) {
    ASSERT_TRUE(test::WebStub::publish("preset.apk", "apk bytes"));
    const std::wstring elsewhere = root_ + L"\\elsewhere.apk";
    {
        ZPGameModel library(test::binDir());
        GameRecord r;
        r.package = L"com.preset";
        r.gamename = L"预装";
        r.url = test::WebStub::url(L"/preset.apk");
        r.apkpath = elsewhere;
        r.recvsize = r.totalsize = -1;
        r.downloaded = false;
        library.addGame(r);
    }
    ASSERT_NO_FATAL_FAILURE(open());
    ZPGameItemContainer* tile = list_->tile(L"com.preset");
    ASSERT_NE(nullptr, tile);
    EXPECT_EQ(ZPGameItemContainer::LabelNotDownloaded, tile->labelMode());
    list_->startPreRegistered(L"com.preset");
    EXPECT_EQ(GameDownloading, games_->find(L"com.preset", 0)->status);
    EXPECT_EQ(L"0%", tile->label()->nameLabel()->GetText());
    const std::wstring target = test::binDir() + L"apk\\com.preset.apk";
    ASSERT_TRUE(test::pumpUntil([&] { return test::readFile(target) == "apk bytes"; }, 30000));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(elsewhere.c_str()));
}

TEST_F(GameListTest, AnInspectionOfADeletedTileIsDropped) {
    ASSERT_NO_FATAL_FAILURE(open());
    test::ScopedFakeAapt fakeAapt;
    ASSERT_TRUE(fakeAapt.active());
    SetEnvironmentVariableW(L"ZP_FAKE_AAPT_DELAY", L"1500");
    ASSERT_TRUE(list_->addDownloadTile(L"com.gone", L"G", L"http://127.0.0.1:9/g.apk", L"", L""));
    std::wstring notApk = root_ + L"\\g.apk";
    ASSERT_TRUE(test::writeFile(notApk, "no zip"));
    list_->tile(L"com.gone")->onDownloadFinished(notApk);
    list_->removeTile(L"com.gone");
    test::pumpFor(4000);
    SetEnvironmentVariableW(L"ZP_FAKE_AAPT_DELAY", nullptr);
    EXPECT_TRUE(notices_.empty()) << "no parse error for a tile that is gone";
    EXPECT_EQ(0, list_->tileCount());
}

// The second failure with the emulator running shows the message; a game
// named as a helper gets the security-software advice.
TEST_F(GameListTest, AFailedInstallIsRetriedOnceWhileTheEmulatorRuns) {
    const std::wstring emulator = root_ + L"\\emu";
    ASSERT_TRUE(test::installFakeEmulator(L"twoex", emulator));
    // Installs fail at once and never boot the emulator themselves.
    test::setFakeState(emulator, L"control", L"installapk.exit", L"1");
    ASSERT_NO_FATAL_FAILURE(open());
    struct Recorder : IPlayerDelegate {
        void onPlayerChecked(int) override {}
        void onPlayerUrl(const std::wstring&) override {}
        void onApkInstalled(const std::wstring&, bool) override {}
        void onPlayerAdded(int) override {}
    } delegate;
    player_.start(&delegate);
    const std::wstring apk = std::wstring(ZP_FIXTURE_DIR) + L"apk\\io.appium.settings.apk";

    ASSERT_TRUE(list_->addLocalApkTile(L"io.appium.settings", L"设置辅助", apk, L"io.appium.settings.Settings"));
    list_->onInstallResult(L"io.appium.settings", false);  // emulator not running: at once
    ASSERT_EQ(1u, notices_.size());
    EXPECT_EQ(L"【设置辅助】安装失败！请尝试退出相关安全软件（如360、电脑管家等）后重新安装。", notices_[0].text);
    EXPECT_EQ(L"出错提示", notices_[0].title);
    notices_[0].confirm();
    EXPECT_EQ(nullptr, games_->find(L"io.appium.settings", 0));
    EXPECT_EQ(0, list_->tileCount());
    EXPECT_EQ(1, emptied_);

    player_.driver()->startPlayer(0);
    // The stand-in player shows up as running a moment after its start; no
    // messages are pumped meanwhile, so the install worker's own result for
    // the tile stays queued.
    for (int waited = 0; !player_.driver()->playerRunning(0) && waited < 10000; waited += 50)
        Sleep(50);
    ASSERT_TRUE(player_.driver()->playerRunning(0));
    notices_.clear();
    ASSERT_TRUE(list_->addLocalApkTile(L"io.appium.settings", L"设置", apk, L"io.appium.settings.Settings"));
    list_->onInstallResult(L"io.appium.settings", false);
    EXPECT_TRUE(notices_.empty()) << "first failure retried silently";
    list_->onInstallResult(L"io.appium.settings", false);
    ASSERT_EQ(1u, notices_.size());
    EXPECT_EQ(L"【设置】安装失败！请尝试从【澄枫游戏中心】安装。", notices_[0].text);
    EXPECT_EQ(ZPGameItemContainer::LabelReady, list_->tile(L"io.appium.settings")->labelMode());

    // The game goes with the message, and the window hears of it (its
    // recommended row offers "安装" again). Added again, the game has its
    // own silent retry.
    struct Changes : IGameDelegate {
        void onGameChanged(const std::wstring& package) override { changed.push_back(package); }
        void onSearchTip(const std::wstring&) override {}
        std::vector<std::wstring> changed;
    } changes;
    games_->setDelegate(&changes);
    notices_[0].confirm();
    EXPECT_EQ(nullptr, games_->find(L"io.appium.settings", 0));
    EXPECT_EQ(std::vector<std::wstring>{L"io.appium.settings"}, changes.changed);
    notices_.clear();
    ASSERT_TRUE(list_->addLocalApkTile(L"io.appium.settings", L"设置", apk, L"io.appium.settings.Settings"));
    list_->onInstallResult(L"io.appium.settings", false);
    EXPECT_TRUE(notices_.empty()) << "a game added again is retried silently too";
    games_->setDelegate(nullptr);
}

// The emulator's reason reaches the message, and a refusal with a reason is
// not retried even while the emulator runs.
TEST_F(GameListTest, ARefusedInstallSaysWhyWithoutARetry) {
    const std::wstring emulator = root_ + L"\\emu";
    ASSERT_TRUE(test::installFakeEmulator(L"twoex", emulator));
    ASSERT_NO_FATAL_FAILURE(open());
    struct Forwarder : IPlayerDelegate {
        void onPlayerChecked(int) override {}
        void onPlayerUrl(const std::wstring&) override {}
        void onApkInstalled(const std::wstring& package, bool success) override {
            list->onInstallResult(package, success);
        }
        void onPlayerAdded(int) override {}
        ZPGameListHelper* list = nullptr;
    } delegate;
    delegate.list = list_.get();
    player_.start(&delegate);
    player_.driver()->startPlayer(0);
    ASSERT_TRUE(test::pumpUntil([&] { return player_.driver()->playerRunning(0); }, 10000));
    const std::wstring apk = std::wstring(ZP_FIXTURE_DIR) + L"apk\\io.appium.settings.apk";

    struct Case {
        const wchar_t* code;
        const wchar_t* text;
    } cases[] = {
        {L"INSTALL_FAILED_VERSION_DOWNGRADE", L"【设置】安装失败：模拟器中已装有更新的版本，请先在模拟器中卸载它再安装。"},
        {L"INSTALL_FAILED_DEXOPT", L"【设置】安装失败！请尝试从【澄枫游戏中心】安装。（错误代码：INSTALL_FAILED_DEXOPT）"},
    };
    size_t installs = 0;
    for (const Case& c : cases) {
        test::setFakeState(emulator, L"control", L"installapk.failure", c.code);
        notices_.clear();
        ASSERT_TRUE(list_->addLocalApkTile(L"io.appium.settings", L"设置", apk, L"io.appium.settings.Settings"));
        ASSERT_TRUE(test::pumpUntil([&] { return !notices_.empty(); }, 30000)) << c.code;
        test::pumpFor(500);
        ASSERT_EQ(1u, notices_.size());
        EXPECT_EQ(c.text, notices_[0].text);
        EXPECT_EQ(L"出错提示", notices_[0].title);
        EXPECT_EQ(++installs, test::countOf(test::readFile(test::fakeCallsPath(emulator)), "installapk --index 0"))
            << "no retry";
        notices_[0].confirm();
    }
}

}  // namespace
