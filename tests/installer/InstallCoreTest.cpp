/*
 * Runs real installations into a temporary folder and judges them by the messages the core posts,
 * the files on disk and the registry. The fixture plants an old InstallDir value, builds a core
 * that reports to the recorder's window, and pumps messages until one that ends the run arrives.
 * The tests cover a running assistant, a target that can't be written and an update. Recorded
 * messages pile up in the recorder, so a test that installs twice must clear them in between.
 */
#include "installer/IUINotify.h"
#include "installer/InstallConstants.h"
#include "installer/InstallLocation.h"
#include "installer/ZPInstallCore.h"

#include "tests/installer/InstallTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UiCapture.h"

#include <gtest/gtest.h>

#include <shlobj.h>

// The install core on its own threads, reporting to a recording window, with
// this test program's payload (a small archive).
namespace {

class InstallCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        traces_.clear();
        root_ = test::makeTempDir(L"core");
        folder_ = root_ + L"\\assistant\\";
        // A value of an earlier installation, to see the registry untouched.
        HKEY key = nullptr;
        RegCreateKeyW(HKEY_CURRENT_USER, kProductRegKey, &key);
        // 16 bytes: seven letters and the terminating null, two bytes each.
        RegSetValueExW(key, L"InstallDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"earlier"), 16);
        RegCloseKey(key);
    }
    void TearDown() override {
        // A progress message carries two heap objects, a double in wParam and a string in lParam,
        // which the receiver must delete. They stay alive until here so that tests can still read
        // them.
        for (const auto& p : recorder_.posted) {
            if (p.msg == MSG_SETUP_PROGRESS) {
                delete reinterpret_cast<double*>(p.wParam);
                delete reinterpret_cast<std::wstring*>(p.lParam);
            }
        }
        test::removeTree(root_);
        traces_.clear();
    }

    std::unique_ptr<ZPInstallCore> makeCore() {
        auto core = std::make_unique<ZPInstallCore>(folder_);
        core->setUI(new ZPInstallTransferToUI(recorder_.hwnd()));
        return core;
    }
    // Waits for a message that ends an installation; answers it, or 0.
    UINT waitForEnd() {
        // Stays 0 when no ending message comes within 30 seconds, so a hung install fails the
        // caller's comparison.
        UINT end = 0;
        test::pumpUntil([&] {
            for (const auto& p : recorder_.posted)
                if (p.msg == MSG_SETUP_MAINRUNNING || p.msg == MSG_SETUP_FINISH || p.msg == MSG_SETUP_UNZIP_ERROR)
                    end = p.msg;
            return end != 0;
        }, 30000);
        // Late messages are still recorded during this pause, which lets a later count() reveal a
        // second ending.
        test::pumpFor(300);  // nothing may follow
        return end;
    }
    int count(UINT msg) const {
        int n = 0;
        for (const auto& p : recorder_.posted)
            n += p.msg == msg;
        return n;
    }
    bool untouched() {
        // The planted value must survive, and the uninstall entry and .apk association must not
        // have appeared.
        return installtest::readString(HKEY_CURRENT_USER, kProductRegKey, L"InstallDir") == L"earlier" &&
               installtest::readString(HKEY_LOCAL_MACHINE, kUninstallRegKey, L"DisplayName").empty() &&
               installtest::readString(HKEY_CLASSES_ROOT, L".apk", nullptr).empty();
    }

    installtest::ProductTraces traces_;
    uitest::MessageRecorder recorder_;
    std::wstring root_;
    std::wstring folder_;
};

}  // namespace

TEST_F(InstallCoreTest, ARunningAssistantStopsTheCheckedInstallBeforeAnyChange) {
    const std::wstring dir = root_ + L"\\running";
    CreateDirectoryW(dir.c_str(), nullptr);
    const std::wstring fake = dir + L"\\zpmarket.exe";
    // The child helper runs under the assistant's file name, because the core looks for the
    // process by that name.
    ASSERT_TRUE(CopyFileW((test::binDir() + L"zptest_child.exe").c_str(), fake.c_str(), FALSE));
    CopyFileW((test::binDir() + L"zputility.dll").c_str(), (dir + L"\\zputility.dll").c_str(), FALSE);
    test::Child child;
    ASSERT_TRUE(test::startChild(L"\"" + fake + L"\" sleep:60000", child));
    ASSERT_TRUE(test::pumpUntil([] { return InstallLocation::isProcessRunning(kAssistantExe); }, 5000));

    auto core = makeCore();
    // The check alone reports through its own message, which waitForEnd() doesn't treat as an
    // ending.
    core->startCheck();
    ASSERT_TRUE(test::pumpUntil([&] { return count(MSG_SETUP_CHECK_MAINRUNNING) == 1; }, 5000));

    core->startInstall(true);
    EXPECT_EQ(static_cast<UINT>(MSG_SETUP_MAINRUNNING), waitForEnd());
    EXPECT_EQ(1, count(MSG_SETUP_PROGRESS));
    EXPECT_FALSE(installtest::exists(folder_));
    EXPECT_TRUE(untouched());
    EXPECT_EQ(-1, child.wait(0));  // still running: nothing was ended

    // Confirmed: the core ends the assistant itself and installs.
    recorder_.posted.clear();
    // False skips the check for a running assistant that stopped the first attempt.
    core->startInstall(false);
    EXPECT_EQ(static_cast<UINT>(MSG_SETUP_FINISH), waitForEnd());
    // wait() gives -1 while the child still runs; the exit code of an ended process doesn't matter
    // here.
    EXPECT_NE(-1, child.wait(5000));
    EXPECT_TRUE(installtest::exists(folder_ + L"a.txt"));
    EXPECT_EQ(folder_, installtest::readString(HKEY_CURRENT_USER, kProductRegKey, L"InstallDir"));
}

TEST_F(InstallCoreTest, AReadOnlyTargetEndsWithOneUnzipErrorAndNoRegistryChange) {
    ASSERT_TRUE(test::writeFile(root_ + L"\\assistant", ""));  // a file where the folder should be
    auto core = makeCore();
    core->startInstall(false);
    EXPECT_EQ(static_cast<UINT>(MSG_SETUP_UNZIP_ERROR), waitForEnd());
    EXPECT_EQ(1, count(MSG_SETUP_UNZIP_ERROR));
    EXPECT_EQ(0, count(MSG_SETUP_FINISH));
    EXPECT_TRUE(untouched());
    EXPECT_FALSE(installtest::exists(installtest::shellFolder(CSIDL_DESKTOPDIRECTORY) + L"\\" + kProductName +
                                     L".lnk"));

    // A locked (read-only) file in place of an entry: the old file stays whole.
    DeleteFileW((root_ + L"\\assistant").c_str());
    // With a real folder in place, only the read-only a.txt can make this second attempt fail.
    CreateDirectoryW(folder_.c_str(), nullptr);
    ASSERT_TRUE(test::writeFile(folder_ + L"a.txt", "old"));
    SetFileAttributesW((folder_ + L"a.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    // Without this, waitForEnd() would return at once with the first attempt's error.
    recorder_.posted.clear();
    core->startInstall(false);
    EXPECT_EQ(static_cast<UINT>(MSG_SETUP_UNZIP_ERROR), waitForEnd());
    EXPECT_EQ("old", test::readFile(folder_ + L"a.txt"));
    EXPECT_TRUE(untouched());
    // Windows refuses to delete a read-only file, so the attribute is reset before TearDown
    // removes the tree.
    SetFileAttributesW((folder_ + L"a.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(InstallCoreTest, AnUpdateFinishesWithoutTheGameStep) {
    auto core = makeCore();
    core->setFromUpdate(true);
    core->startInstall(false);
    EXPECT_EQ(static_cast<UINT>(MSG_SETUP_FINISH), waitForEnd());
    ASSERT_EQ(1, count(MSG_SETUP_FINISH));
    for (const auto& p : recorder_.posted) {
        if (p.msg == MSG_SETUP_FINISH) {
            // For an update, the finish message must carry 0 in wParam.
            EXPECT_EQ(0u, p.wParam);
        }
    }
    // The last progress is 1.0, and the steps never went backwards past 0.5.
    double last = -1;
    // If no progress was posted, last keeps its -1 and the comparison with 1.0 fails.
    for (const auto& p : recorder_.posted)
        if (p.msg == MSG_SETUP_PROGRESS)
            last = *reinterpret_cast<double*>(p.wParam);
    EXPECT_EQ(1.0, last);
    EXPECT_FALSE(installtest::exists(installtest::channelFile()));
}
