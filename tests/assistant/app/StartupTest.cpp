#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "utility/system/ufile.h"

namespace {

std::wstring logPath() {
    return utility::ufile::appdataDir() + L"\\Morlex2\\log\\zpassistant.log";
}

std::vector<std::wstring> logMessages() {
    std::string bytes = test::readFile(logPath());
    std::vector<std::wstring> out;
    if (bytes.size() < 2)
        return out;
    std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    std::wregex line(L"\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}\t\\d{4,}\t\\[Perf   \\]\t([^\r]*)\r\n");
    for (std::wsregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it)
        out.push_back((*it)[1].str());
    return out;
}

bool logHas(const std::wstring& message) {
    for (const std::wstring& m : logMessages())
        if (m == message)
            return true;
    return false;
}

// A copy of the program with the crash-reporter stand-in beside it.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        DeleteFileW(logPath().c_str());
        dir_ = test::makeTempDir(L"startup");
        for (const wchar_t* name : {L"zpmarket.exe", L"zputility.dll"})
            ASSERT_TRUE(CopyFileW((test::binDir() + name).c_str(), (dir_ + L"\\" + name).c_str(), FALSE));
        ASSERT_TRUE(CopyFileW((test::binDir() + L"..\\fakes\\crashreport\\crashreport.dll").c_str(),
                              (dir_ + L"\\crashreport.dll").c_str(), FALSE));
        calls_ = dir_ + L"\\crashcalls.txt";
        SetEnvironmentVariableW(L"ZP_FAKE_CRASHREPORT_LOG", calls_.c_str());
    }
    void TearDown() override {
        SetEnvironmentVariableW(L"ZP_FAKE_CRASHREPORT_LOG", nullptr);
        test::removeTree(dir_);
    }

    std::wstring dir_;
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
        L"create main",
        L"show main",
        L"init ipc",
        L"init tray icon",
        L"******************* assistant end *************",
    };
    EXPECT_EQ(expected, logMessages());

    std::string calls = test::readFile(calls_);
    std::wstring text(reinterpret_cast<const wchar_t*>(calls.data()), calls.size() / 2);
    std::wstring expectedCalls = L"InitBugReport zpassistant|1.0|zpassistant\nSetShowReportUI 1\n"
                                 L"SetRestartExePath " + exe + L"\n";
    EXPECT_EQ(expectedCalls, text);
}

TEST_F(StartupTest, StartsWithoutACrashReporter) {
    DeleteFileW((dir_ + L"\\crashreport.dll").c_str());
    test::Child app;
    ASSERT_TRUE(test::startChild(L"\"" + dir_ + L"\\zpmarket.exe\"", app));
    ASSERT_TRUE(test::pumpUntil([] { return logHas(L"init tray icon"); }, 30000));
    ASSERT_TRUE(PostThreadMessageW(app.threadId, WM_QUIT, 0, 0));
    ASSERT_EQ(0, app.wait(30000));
    EXPECT_TRUE(logHas(L"cmd line is "));
    EXPECT_TRUE(logHas(L"******************* assistant end *************"));
}

}  // namespace
