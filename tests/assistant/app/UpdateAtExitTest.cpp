#include <gtest/gtest.h>

#include <string>

#include "tests/installer/InstallTestSupport.h"
#include "tests/support/Signing.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WebStub.h"
#include "utility/system/ustring.h"

namespace {

using test::signing::Variant;

// A visible update window of the process, or, with other set, of any other
// process.
struct FoundWindow {
    DWORD processId;
    HWND hwnd;
    bool other = false;
};

BOOL CALLBACK findUpdateWindow(HWND hwnd, LPARAM param) {
    auto* found = reinterpret_cast<FoundWindow*>(param);
    wchar_t cls[64] = {};
    DWORD processId = 0;
    GetWindowThreadProcessId(hwnd, &processId);
    GetClassNameW(hwnd, cls, 64);
    if ((processId == found->processId) != found->other && wcscmp(cls, L"zp_updateframe") == 0 &&
        IsWindowVisible(hwnd)) {
        found->hwnd = hwnd;
        return FALSE;
    }
    return TRUE;
}

// The real assistant in a folder of its own, asked at start-up about a
// newer version whose updater is a stand-in that leaves a marker when it
// runs. The user's click on "立即更新" comes as the mouse messages a click
// makes, at the button's place in the layout.
class UpdateAtExitTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        for (const wchar_t* name : {L"zpmarket.exe", L"zputility.dll", L"cximagecrt.dll"})
            ASSERT_TRUE(CopyFileW((test::binDir() + name).c_str(), (dir_ + L"\\" + name).c_str(), FALSE));
        // An elevated assistant, as every program under Wine is, downloads
        // the updater into its own folder.
        marker_ = dir_ + L"\\program_ran.txt";
        updater_ = dir_ + L"\\澄枫助手更新.exe";
    }
    void TearDown() override {
        // An assistant left running by a failed test would be the running
        // instance for every later one.
        if (app_.process && app_.wait(0) == -1) {
            TerminateProcess(app_.process, 1);
            app_.wait(5000);
        }
        TempDirTest::TearDown();
    }

    void serveNewer(const std::string& folder, Variant variant) {
        serveNewer(folder, test::signing::program(L"zpfake_updater", variant));
    }
    void serveNewer(const std::string& folder, const std::wstring& program) {
        ASSERT_TRUE(test::WebStub::publish(folder + "/updater.exe", test::readFile(program)));
        const std::wstring base = test::WebStub::url(L"/" + utility::ustring::toWString(folder));
        const std::string reply =
            "{\"version\":\"1.0.14\",\"url\":\"" + utility::ustring::toUtf8(base) + "/updater.exe\"}";
        ASSERT_TRUE(test::WebStub::publish(folder + "/checkKTHelperVersion", reply));
        ASSERT_TRUE(test::signing::writeSettings(dir_ + L"\\", base));
    }

    // Starts the assistant and accepts the update its start-up check offers.
    void startAndAccept() {
        ASSERT_TRUE(test::startChild(L"\"" + dir_ + L"\\zpmarket.exe\" --admin", app_));
        FoundWindow found{app_.processId, nullptr};
        ASSERT_TRUE(waitForUpdateWindow(found)) << "no update window";
        test::pumpFor(500);
        // Page 2's button bar: 52 high with 6 above and 16 below the 30-high
        // buttons, "立即更新" (90 wide) left of "以后再说" with 20 between,
        // the pair centred.
        RECT client{};
        GetClientRect(found.hwnd, &client);
        const int x = (client.right - 200) / 2 + 45;
        const int y = client.bottom - 52 + 6 + 15;
        const LPARAM pt = MAKELPARAM(x, y);
        PostMessageW(found.hwnd, WM_MOUSEMOVE, 0, pt);
        PostMessageW(found.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, pt);
        PostMessageW(found.hwnd, WM_LBUTTONUP, 0, pt);
    }

    static bool waitForUpdateWindow(FoundWindow& found) {
        return test::pumpUntil(
            [&] {
                EnumWindows(findUpdateWindow, reinterpret_cast<LPARAM>(&found));
                return found.hwnd != nullptr;
            },
            60000);
    }

    bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

    test::Child app_;
    std::wstring marker_;
    std::wstring updater_;
};

TEST_F(UpdateAtExitTest, AnAcceptedUpdateEndsTheAssistantWhichStartsTheSignedUpdater) {
    ASSERT_NO_FATAL_FAILURE(serveNewer("e2e-signed", Variant::Signed));
    ASSERT_NO_FATAL_FAILURE(startAndAccept());
    ASSERT_EQ(0, app_.wait(60000)) << "the finished download ends the assistant";
    ASSERT_TRUE(test::pumpUntil([&] { return exists(marker_) && !test::readFile(marker_).empty(); }, 20000));
    const std::string ran = test::readFile(marker_);
    // One quoted argument; the backslash before the closing quote doubled.
    EXPECT_NE(std::string::npos, ran.find("--path=\"" + utility::ustring::toUtf8(dir_) + "\\\\\"")) << ran;
}

// The whole chain with our own installer, signed by the build, as the
// updater: it passes the publisher check, runs, updates the folder and starts
// the assistant there again, whose start-up check shows the offer anew.
TEST_F(UpdateAtExitTest, OurSignedInstallerAsTheUpdaterUpdatesTheFolderAndRestartsTheAssistant) {
    installtest::ProductTraces traces;
    traces.clear();
    ASSERT_NO_FATAL_FAILURE(serveNewer("e2e-installer", test::binDir() + L"zpmkinstall.exe"));
    ASSERT_NO_FATAL_FAILURE(startAndAccept());
    ASSERT_EQ(0, app_.wait(60000)) << "the finished download ends the assistant";
    // The uninstaller was not in the folder: only the payload brings it.
    EXPECT_TRUE(test::pumpUntil([&] { return exists(dir_ + L"\\zpmkuninst.exe"); }, 60000));
    FoundWindow again{app_.processId, nullptr, true};
    ASSERT_TRUE(waitForUpdateWindow(again)) << "no assistant started again";
    DWORD processId = 0;
    GetWindowThreadProcessId(again.hwnd, &processId);
    installtest::OwnedChild restarted;
    restarted.process = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE,
                                    processId);
    ASSERT_TRUE(restarted.process != nullptr);
    wchar_t image[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    ASSERT_TRUE(QueryFullProcessImageNameW(restarted.process, 0, image, &size));
    EXPECT_EQ(0, _wcsicmp(image, (dir_ + L"\\zpmarket.exe").c_str())) << image;
    TerminateProcess(restarted.process, 1);
    restarted.wait(10000);
    traces.clear();
}

TEST_F(UpdateAtExitTest, ATamperedUpdaterIsNeverReadyAndNeverRuns) {
    ASSERT_NO_FATAL_FAILURE(serveNewer("e2e-tampered", Variant::Tampered));
    ASSERT_NO_FATAL_FAILURE(startAndAccept());
    ASSERT_TRUE(test::pumpUntil([] { return !test::WebStub::rangesOf("e2e-tampered/updater.exe").empty(); }, 30000));
    // The download is refused, not the program: it keeps running.
    EXPECT_EQ(-1, app_.wait(3000));
    EXPECT_FALSE(exists(updater_));
    ASSERT_TRUE(PostThreadMessageW(app_.threadId, WM_QUIT, 0, 0));
    ASSERT_EQ(0, app_.wait(30000));
    test::pumpFor(2000);
    EXPECT_FALSE(exists(marker_));
    EXPECT_FALSE(exists(updater_));
}

}  // namespace
