/*
 * Runs a copy of the test child under a chosen name and records which callback RunningCheck makes:
 * 1 for a running assistant, 2 for a passed check. The helper returns -1 if the child does not
 * start and 0 if no answer comes within 5 seconds.
 */
#include "uninstaller/RunningCheck.h"

#include <gtest/gtest.h>

#include <atomic>

#include "tests/support/TestSupport.h"
#include "uninstaller/IUninstall.h"

namespace {

struct Answer : IUninstallNotify {
    void onMainRunning() override { value = 1; }
    void onCheckPassed() override { value = 2; }
    void onProgress(const std::wstring&, int, int) override {}
    void onFilesDeleted() override {}
    std::atomic<int> value{0};
};

// The check's answer while a stand-in program of that name runs elsewhere.
int answerWhileRunning(const std::wstring& folder, const wchar_t* name) {
    const std::wstring program = folder + L"\\" + name;
    CopyFileW((test::binDir() + L"zptest_child.exe").c_str(), program.c_str(), FALSE);
    CopyFileW((test::binDir() + L"zputility.dll").c_str(), (folder + L"\\zputility.dll").c_str(), FALSE);
    test::Child child;
    if (!test::startChild(L"\"" + program + L"\" sleep:20000", child))
        return -1;
    test::pumpFor(300);
    Answer answer;
    {
        // The check holds a pointer to answer, so this block destroys it first, and the child is
        // ended only after that.
        RunningCheck check(&answer);
        check.start(L"C:\\elsewhere\\");
        test::pumpUntil([&] { return answer.value != 0; }, 5000);
    }
    TerminateProcess(child.process, 0);
    child.wait(5000);
    return answer.value;
}

}  // namespace

TEST(RunningCheck, FindsTheAssistantByItsExactNameFromAnyFolder) {
    const std::wstring base = test::makeTempDir(L"check");
    // Windows file names ignore letter case, so in one folder the second copy would overwrite the
    // first and keep its old spelling.
    CreateDirectoryW((base + L"\\a").c_str(), nullptr);
    CreateDirectoryW((base + L"\\b").c_str(), nullptr);
    EXPECT_EQ(1, answerWhileRunning(base + L"\\a", L"zpmarket.exe"));
    EXPECT_EQ(2, answerWhileRunning(base + L"\\b", L"ZPMarket.exe")) << "the name's letter case counts";
}
