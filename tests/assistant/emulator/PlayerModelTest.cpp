#include <gtest/gtest.h>

#include <vector>

#include "assistant/emulator/IPlayerCore.h"
#include "assistant/emulator/IPlayerDelegate.h"
#include "assistant/emulator/ZPPlayerModel.h"
#include "tests/fakes/FakeEmulator.h"
#include "tests/support/LogWatch.h"
#include "tests/support/Signing.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WebStub.h"
#include "tests/tools/ZipBuilder.h"
#include "utility/http/CHttpDownloader.h"
#include "zip/ZipArchive.h"

namespace {

const wchar_t kPackage[] = L"io.appium.settings";
const wchar_t kActivity[] = L"io.appium.settings.Settings";

// Records what the model reports, and on which thread.
class RecordingDelegate : public IPlayerDelegate {
public:
    void onPlayerChecked(int state) override { note(); checked.push_back(state); }
    void onPlayerUrl(const std::wstring& url) override { note(); urls.push_back(url); }
    void onApkInstalled(const std::wstring& package, bool success) override {
        note();
        installed.push_back(package + (success ? L":ok" : L":failed"));
    }
    void onPlayerAdded(int index) override { note(); added.push_back(index); }

    std::vector<int> checked;
    std::vector<std::wstring> urls;
    std::vector<std::wstring> installed;
    std::vector<int> added;
    bool offMainThread = false;

private:
    void note() { offMainThread = offMainThread || GetCurrentThreadId() != mainThread_; }
    DWORD mainThread_ = GetCurrentThreadId();
};

class PlayerModelTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        emuDir_ = dir_ + L"\\emu dir";
        test::removeTree(test::binDir() + L"apk");
    }
    void TearDown() override {
        model_.stop();
        test::removeFakeEmulator();
        test::removeTree(test::binDir() + L"apk");
        DeleteFileW((test::binDir() + L"service.ini").c_str());
        TempDirTest::TearDown();
    }
    std::string calls() { return test::readFile(test::fakeCallsPath(emuDir_)); }
    std::wstring apk() { return std::wstring(ZP_FIXTURE_DIR) + L"apk\\io.appium.settings.apk"; }

    std::wstring emuDir_;
    ZPPlayerModel model_;
    RecordingDelegate delegate_;
};

TEST_F(PlayerModelTest, InstallsThenStartsAGameWithResultsOnTheMainThread) {
    ASSERT_TRUE(test::installFakeEmulator(L"twoex", emuDir_));
    model_.start(&delegate_);
    EXPECT_EQ(std::vector<int>{1}, delegate_.checked);
    ASSERT_TRUE(model_.playerReady());
    EXPECT_EQ(emuDir_ + L"\\", model_.playerDir());

    model_.driver()->startPlayer(0);
    model_.installApk(apk(), kPackage);
    ASSERT_TRUE(test::pumpUntil([&] { return !delegate_.installed.empty(); }, 60000));
    EXPECT_EQ(std::vector<std::wstring>{L"io.appium.settings:ok"}, delegate_.installed);
    EXPECT_EQ(test::readFile(apk()), test::readFile(test::binDir() + L"apk\\io.appium.settings.apk"));

    model_.runApp(0, kPackage, kActivity);
    model_.runApp(0, kPackage, kActivity);  // the same request is kept once
    ASSERT_TRUE(test::pumpUntil(
        [&] { return test::fakeState(emuDir_, L"instance0", L"foreground") == kPackage; }, 30000));
    EXPECT_FALSE(delegate_.offMainThread);
}

// The fixture with ARM code added, under its own name in a folder of the test.
std::wstring armOnlyCopy(const std::wstring& fixture, const std::wstring& dir) {
    zpzip::ZipArchive zip;
    EXPECT_TRUE(zip.openFile(fixture));
    std::vector<test::ZipBuilderEntry> entries;
    for (const zpzip::ZipEntry& entry : zip.entries()) {
        test::ZipBuilderEntry copy;
        copy.name = std::string(entry.name.begin(), entry.name.end());
        EXPECT_TRUE(zip.extract(entry, copy.data));
        entries.push_back(copy);
    }
    test::ZipBuilderEntry lib;
    lib.name = "lib/armeabi-v7a/libx.so";
    lib.data = "\x7f" "ELF";
    entries.push_back(lib);
    std::wstring path = dir + L"\\io.appium.settings.apk";
    EXPECT_TRUE(test::writeFile(path, test::buildZip(entries)));
    return path;
}

// Without a matching ABI the emulator would refuse the APK, but only at the
// end of its install: the model says so before it.
TEST_F(PlayerModelTest, AnApkWithoutCodeForTheEmulatorsAbisFailsBeforeItsInstall) {
    ASSERT_TRUE(test::installFakeEmulator(L"twoex", emuDir_));
    test::setFakeState(emuDir_, L"control", L"abilist", L"x86");
    model_.start(&delegate_);
    model_.driver()->startPlayer(0);
    ASSERT_TRUE(test::pumpUntil([&] { return model_.driver()->playerRunning(0); }, 10000));
    const std::wstring arm = armOnlyCopy(apk(), dir_);

    test::LogWatch log;
    model_.installApk(arm, kPackage);
    ASSERT_TRUE(test::pumpUntil([&] { return !delegate_.installed.empty(); }, 60000));
    EXPECT_EQ(std::vector<std::wstring>{L"io.appium.settings:failed"}, delegate_.installed);
    EXPECT_EQ(L"INSTALL_FAILED_NO_MATCHING_ABIS", model_.installFailure(kPackage));
    EXPECT_TRUE(log.has(L"apk native code armeabi-v7a suits none of the emulator's abis x86"));
    EXPECT_EQ(0u, test::countOf(calls(), "installapk"));

    // An x86 image that translates ARM code lists ARM among its ABIs.
    test::setFakeState(emuDir_, L"control", L"abilist", L"x86,armeabi-v7a,armeabi");
    model_.installApk(arm, kPackage);
    ASSERT_TRUE(test::pumpUntil([&] { return delegate_.installed.size() == 2; }, 60000));
    EXPECT_EQ(L"io.appium.settings:ok", delegate_.installed[1]);
    EXPECT_EQ(L"", model_.installFailure(kPackage));
    EXPECT_EQ(1u, test::countOf(calls(), "installapk"));
}

TEST_F(PlayerModelTest, AStartThatFindsNoAppInstallsTheKeptApkOnce) {
    ASSERT_TRUE(test::installFakeEmulator(L"twoex", emuDir_));
    CreateDirectoryW((test::binDir() + L"apk").c_str(), nullptr);
    ASSERT_TRUE(CopyFileW(apk().c_str(), (test::binDir() + L"apk\\io.appium.settings.apk").c_str(), FALSE));
    // Installs take a while, so "does not exist" answers several starts.
    test::setFakeState(emuDir_, L"control", L"delay.installapk", L"2500");
    model_.start(&delegate_);
    model_.runApp(0, kPackage, kActivity);
    ASSERT_TRUE(test::pumpUntil(
        [&] { return test::fakeState(emuDir_, L"instance0", L"foreground") == kPackage; }, 60000));
    EXPECT_EQ(1u, test::countOf(calls(), "installapk --index 0"));
    EXPECT_GE(test::countOf(calls(), "shell am start"), 2u);
}

TEST_F(PlayerModelTest, AddingTheSameInstanceTwiceCreatesItOnce) {
    ASSERT_TRUE(test::installFakeEmulator(L"twoex", emuDir_));
    test::setFakeState(emuDir_, L"control", L"delay.add", L"500");
    model_.start(&delegate_);
    model_.addPlayer(3);
    model_.addPlayer(3);
    ASSERT_TRUE(test::pumpUntil([&] { return !delegate_.added.empty(); }, 30000));
    test::pumpFor(1500);
    EXPECT_EQ(std::vector<int>{3}, delegate_.added);
    EXPECT_TRUE(model_.driver()->playerExist(3));
    EXPECT_EQ(1u, test::countOf(calls(), "add --name "));
}

TEST_F(PlayerModelTest, WithoutAnEmulatorItFetchesInstallsAndThenFindsOne) {
    test::removeFakeEmulator();
    ASSERT_TRUE(test::signing::writeSettings(test::binDir(), test::WebStub::url(L"")));

    model_.installApk(apk(), kPackage);  // waits for an emulator
    model_.start(&delegate_);
    EXPECT_EQ(std::vector<int>{0}, delegate_.checked);
    ASSERT_TRUE(test::pumpUntil([&] { return !delegate_.urls.empty(); }, 30000));
    EXPECT_EQ(test::WebStub::url(L"/zpplayer_install.exe"), delegate_.urls[0]);
    std::vector<test::WebStub::Received> asked = test::WebStub::receivedBy("getTavrinUrl");
    ASSERT_EQ(1u, asked.size());
    EXPECT_EQ(0u, asked[0].pathAndQuery.find("/getTavrinUrl?pid=zphelper&openID=100&sv=010013&t="));

    // The main window's part: download the installer from that address.
    ASSERT_TRUE(test::WebStub::publish(
        "zpplayer_install.exe", test::readFile(test::signing::program(L"zpplayer_install", test::signing::Signed))));
    std::wstring installer = dir_ + L"\\zpplayer_install.exe";
    utility::CHttpDownloader downloader;
    ASSERT_TRUE(downloader.download2file(delegate_.urls[0], installer, nullptr));

    SetEnvironmentVariableW(L"ZP_FAKE_PLAYER_KIND", L"twoex");
    SetEnvironmentVariableW(L"ZP_FAKE_PLAYER_DIR", emuDir_.c_str());
    model_.installPlayer(installer);
    ASSERT_TRUE(test::pumpUntil([&] { return delegate_.checked.size() == 2; }, 60000));
    SetEnvironmentVariableW(L"ZP_FAKE_PLAYER_KIND", nullptr);
    SetEnvironmentVariableW(L"ZP_FAKE_PLAYER_DIR", nullptr);
    EXPECT_EQ(1, delegate_.checked[1]);
    ASSERT_TRUE(model_.playerReady());

    // The install queued before the emulator existed is carried out now.
    model_.driver()->startPlayer(0);
    ASSERT_TRUE(test::pumpUntil([&] { return !delegate_.installed.empty(); }, 60000));
    EXPECT_EQ(L"io.appium.settings:ok", delegate_.installed[0]);
}

// An installer that fails its signature check is deleted and never runs: the
// emulator stays missing, which the main window shows as a failed install.
TEST_F(PlayerModelTest, AnInstallerThatFailsItsSignatureCheckNeverRuns) {
    test::removeFakeEmulator();
    ASSERT_TRUE(test::signing::writeSettings(test::binDir(), L"http://127.0.0.1:9"));
    model_.start(&delegate_);
    ASSERT_EQ(std::vector<int>{0}, delegate_.checked);
    SetEnvironmentVariableW(L"ZP_FAKE_PLAYER_KIND", L"twoex");
    SetEnvironmentVariableW(L"ZP_FAKE_PLAYER_DIR", emuDir_.c_str());
    const std::wstring installer = dir_ + L"\\zpplayer_install.exe";
    for (auto variant : {test::signing::Unsigned, test::signing::Tampered, test::signing::WrongSigner}) {
        SCOPED_TRACE(test::signing::variantName(variant));
        ASSERT_TRUE(CopyFileW(test::signing::program(L"zpplayer_install", variant).c_str(), installer.c_str(), FALSE));
        const size_t before = delegate_.checked.size();
        model_.installPlayer(installer);
        ASSERT_TRUE(test::pumpUntil([&] { return delegate_.checked.size() == before + 1; }, 60000));
        EXPECT_EQ(2, delegate_.checked.back());
        EXPECT_FALSE(model_.playerReady());
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(emuDir_.c_str())) << "the installer ran";
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(installer.c_str())) << "a refused installer is deleted";
        test::pumpFor(300);  // the worker ends right after its report
    }
    SetEnvironmentVariableW(L"ZP_FAKE_PLAYER_KIND", nullptr);
    SetEnvironmentVariableW(L"ZP_FAKE_PLAYER_DIR", nullptr);
}

// Runs at the model's real pace of about one attempt a second.
TEST_F(PlayerModelTest, AStuckAdbServerIsRestartedOnceOnTheEightyFirstAttempt) {
    ASSERT_TRUE(test::installFakeEmulator(L"twoex", emuDir_));
    CreateDirectoryW((test::binDir() + L"apk").c_str(), nullptr);
    model_.start(&delegate_);
    model_.driver()->startPlayer(0);
    ASSERT_TRUE(model_.driver()->installApk(apk(), kPackage));
    test::setFakeState(emuDir_, L"control", L"adb.stuck", L"1");  // "device not found" until kill-server

    model_.runApp(0, kPackage, kActivity);
    ASSERT_TRUE(test::pumpUntil(
        [&] { return test::fakeState(emuDir_, L"instance0", L"foreground") == kPackage; }, 240000));
    std::string log = calls();
    EXPECT_EQ(1u, test::countOf(log, "adb.exe kill-server"));
    size_t restart = log.find("adb.exe kill-server");
    EXPECT_EQ(81u, test::countOf(log.substr(0, restart), "shell am start")) << "attempts before the restart";
}

TEST_F(PlayerModelTest, AnUnreachableApiServerEndsInAnEmptyAddress) {
    test::removeFakeEmulator();
    ASSERT_TRUE(test::writeFile(test::binDir() + L"service.ini", "[web]\r\napi=http://127.0.0.1:9\r\n"));
    model_.start(&delegate_);
    ASSERT_TRUE(test::pumpUntil([&] { return !delegate_.urls.empty(); }, 60000));
    EXPECT_EQ(L"", delegate_.urls[0]);
}

}  // namespace
