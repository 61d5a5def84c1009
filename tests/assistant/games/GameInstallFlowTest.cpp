#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assistant/emulator/IPlayerCore.h"
#include "assistant/emulator/IconCache.h"
#include "assistant/emulator/ZPPlayerModel.h"
#include "assistant/games/GameInstallFlow.h"
#include "assistant/games/ZPGameModel.h"
#include "tests/assistant/emulator/InstallResults.h"
#include "tests/fakes/FakeEmulator.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WebStub.h"

// A game's way from its download to its install, without a window: the web
// stand-in, the aapt and unzip tools beside the test program, the stand-in
// emulator, and a game list in a folder of the test.
namespace {

const wchar_t kPackage[] = L"io.appium.settings";
const wchar_t kActivity[] = L"io.appium.settings.Settings";

// What a tile would show, in order.
class ShownSteps : public GameInstallFlow::ISink {
public:
    void onTransferProgress(int received, int total) override {
        steps.push_back("progress " + std::to_string(received) + "/" + std::to_string(total));
    }
    void onTransferRunning(bool running) override { steps.push_back(running ? "running" : "paused"); }
    void onApkArrived() override { steps.push_back("arrived"); }
    void onInstallStarted() override { steps.push_back("installing"); }
    void onInstallDone(const std::wstring& gamename) override {
        steps.push_back(gamename == L"设置" ? "done" : "done with another name");
    }
    void onApkUnreadable() override { steps.push_back("unreadable"); }

    // The steps after the progress reports.
    std::vector<std::string> withoutProgress() const {
        std::vector<std::string> out;
        for (const std::string& step : steps) {
            if (step.compare(0, 9, "progress ") != 0)
                out.push_back(step);
        }
        return out;
    }
    std::string lastProgress() const {
        for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
            if (it->compare(0, 9, "progress ") == 0)
                return *it;
        }
        return std::string();
    }

    std::vector<std::string> steps;
};

class GameInstallFlowTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        IconCache::instance().init();
        DeleteFileW(IconCache::iconPath(kPackage).c_str());
        games_ = std::make_unique<ZPGameModel>(dir_ + L"\\");
        flow_ = std::make_unique<GameInstallFlow>(*games_, player_, shown_);
    }
    void TearDown() override {
        flow_.reset();
        player_.stop();
        test::removeFakeEmulator();
        // The emulator task model keeps installed APKs beside the program.
        test::removeTree(test::binDir() + L"apk");
        DeleteFileW(IconCache::iconPath(kPackage).c_str());
        TempDirTest::TearDown();
    }

    std::wstring publish(const std::string& name, const std::string& bytes) {
        EXPECT_TRUE(test::WebStub::publish(name, bytes)) << name;
        return test::WebStub::url(L"/" + std::wstring(name.begin(), name.end()));
    }
    static std::string fixtureApk() { return test::readFile(std::wstring(ZP_FIXTURE_DIR) + L"apk\\io.appium.settings.apk"); }
    int status() {
        const GameRecord* record = games_->find(kPackage, 0);
        return record ? record->status : GameNone;
    }
    std::wstring apk() const { return dir_ + L"\\apk\\io.appium.settings.apk"; }

    ZPPlayerModel player_;
    test::InstallResults results_;
    ShownSteps shown_;
    std::unique_ptr<ZPGameModel> games_;
    std::unique_ptr<GameInstallFlow> flow_;
};

// Downloaded, read, queued for the install and ready once the emulator has
// it: every change of the record goes through the game model, so the list
// file holds it.
TEST_F(GameInstallFlowTest, ADownloadedGameIsReadInstalledAndReady) {
    const std::wstring emulator = dir_ + L"\\emu";
    ASSERT_TRUE(test::installFakeEmulator(L"twoex", emulator));
    player_.start(&results_);
    ASSERT_TRUE(player_.playerReady());
    player_.driver()->startPlayer(0);

    const std::string bytes = fixtureApk();
    const std::wstring url = publish("flow-settings.apk", bytes);
    flow_->startDownload(kPackage, L"设置", url, L"http://icons/s.png", L"1001");
    const GameRecord* record = games_->find(kPackage, 0);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(GameDownloading, record->status);
    EXPECT_EQ(url, record->url);
    EXPECT_EQ(apk(), record->apkpath);
    ASSERT_NE(nullptr, flow_->downloader());

    ASSERT_TRUE(test::pumpUntil([&] { return !results_.installed.empty(); }, 90000));
    EXPECT_EQ(std::vector<std::wstring>{L"io.appium.settings:ok"}, results_.installed);
    const std::string size = std::to_string(bytes.size());
    EXPECT_EQ("progress " + size + "/" + size, shown_.lastProgress());
    EXPECT_EQ((std::vector<std::string>{"arrived", "installing"}), shown_.withoutProgress());
    EXPECT_TRUE(test::readFile(apk()) == bytes);
    EXPECT_EQ(GameInstalling, status());
    EXPECT_EQ(kActivity, flow_->activity());
    EXPECT_EQ(kActivity, games_->find(kPackage, 0)->activity);
    EXPECT_EQ(1, games_->find(kPackage, 0)->recvsize);
    EXPECT_EQ(1, games_->find(kPackage, 0)->totalsize);

    flow_->installed();
    EXPECT_EQ("done", shown_.steps.back());
    EXPECT_EQ(GameReady, status());
    ZPGameModel restarted(dir_ + L"\\");
    ASSERT_TRUE(restarted.load());
    ASSERT_NE(nullptr, restarted.find(kPackage, 0));
    EXPECT_EQ(GameReady, restarted.find(kPackage, 0)->status);
    EXPECT_EQ(kActivity, restarted.find(kPackage, 0)->activity);
}

// A transfer that breaks off shows the game paused with its bytes kept; the
// user's resume fetches the rest, and the APK goes on to its install.
TEST_F(GameInstallFlowTest, ABrokenTransferIsPausedAndItsResumeGoesOnToTheInstall) {
    const std::string bytes = fixtureApk();
    // The address cuts every reply after more than half the file.
    const std::wstring url = publish("flow-cut.apk", bytes) + L"?cut=" + std::to_wstring(bytes.size() / 2 + 1);
    flow_->startDownload(kPackage, L"设置", url, L"", L"");
    ASSERT_TRUE(test::pumpUntil([&] { return status() == GamePaused; }, 30000));
    EXPECT_EQ(std::vector<std::string>{"paused"}, shown_.withoutProgress());
    EXPECT_EQ(bytes.size() / 2 + 1, test::readFile(apk() + L".tmp").size());
    EXPECT_TRUE(flow_->downloader()->isPaused());

    flow_->toggleDownload();
    EXPECT_EQ(GameDownloading, status());
    ASSERT_TRUE(test::pumpUntil([&] { return status() == GameInstalling; }, 60000));
    EXPECT_EQ((std::vector<std::string>{"paused", "running", "arrived", "installing"}), shown_.withoutProgress());
    EXPECT_TRUE(test::readFile(apk()) == bytes);
    EXPECT_EQ(kActivity, games_->find(kPackage, 0)->activity);
}

// The user pauses and resumes; a body that is no APK then takes the game off
// the list with its files, at once.
TEST_F(GameInstallFlowTest, APausedDownloadResumesAndAnUnreadableApkRemovesTheGame) {
    const std::wstring url = publish("flow-slow.apk", test::patternBytes(1 << 19, 5)) + L"?delay=100";
    flow_->startDownload(kPackage, L"设置", url, L"", L"");
    ASSERT_TRUE(test::pumpUntil([&] { return !shown_.lastProgress().empty(); }, 30000));
    flow_->toggleDownload();
    EXPECT_EQ(GamePaused, status());
    EXPECT_TRUE(flow_->downloader()->isPaused());
    flow_->toggleDownload();
    EXPECT_EQ(GameDownloading, status());
    EXPECT_FALSE(flow_->downloader()->isPaused());

    ASSERT_TRUE(test::pumpUntil([&] { return !shown_.steps.empty() && shown_.steps.back() == "unreadable"; }, 60000));
    EXPECT_EQ((std::vector<std::string>{"paused", "running", "arrived", "unreadable"}), shown_.withoutProgress());
    EXPECT_EQ("progress 524288/524288", shown_.lastProgress());
    EXPECT_EQ(nullptr, games_->find(kPackage, 0));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(apk().c_str()));
    ZPGameModel restarted(dir_ + L"\\");
    restarted.load();
    EXPECT_EQ(nullptr, restarted.find(kPackage, 0));
}

}  // namespace
