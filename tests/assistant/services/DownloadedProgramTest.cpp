#include <gtest/gtest.h>

#include "assistant/services/DownloadedProgram.h"
#include "tests/support/Signing.h"
#include "tests/support/TestSupport.h"
#include "utility/system/ustring.h"

namespace {

using test::signing::Variant;

// A downloaded copy of the marker-writing stand-in in a fresh folder; the
// test publisher is trusted through service.ini beside the test program.
class DownloadedProgramTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        ASSERT_TRUE(test::signing::writeSettings(test::binDir(), L""));
        program_ = dir_ + L"\\澄枫助手更新.exe";
        marker_ = dir_ + L"\\program_ran.txt";
    }
    void TearDown() override {
        DeleteFileW((test::binDir() + L"service.ini").c_str());
        TempDirTest::TearDown();
    }
    void download(Variant variant) {
        ASSERT_TRUE(CopyFileW(test::signing::program(L"zpfake_updater", variant).c_str(), program_.c_str(), FALSE));
    }
    bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

    std::wstring program_;
    std::wstring marker_;
};

TEST_F(DownloadedProgramTest, OnlyTheTrustedPublishersIntactProgramRunsAndARefusedOneIsDeleted) {
    for (bool throughShell : {false, true}) {
        for (Variant variant : {Variant::Signed, Variant::Unsigned, Variant::Tampered, Variant::WrongSigner}) {
            SCOPED_TRACE(std::wstring(test::signing::variantName(variant)) + (throughShell ? L" shell" : L" run"));
            DeleteFileW(marker_.c_str());
            ASSERT_NO_FATAL_FAILURE(download(variant));
            const std::wstring parameters = L"--path=" + dir_ + L"\\";
            const bool started = throughShell ? downloadedprogram::shell(program_, parameters)
                                              : downloadedprogram::run(program_, parameters, 30000);
            if (variant == Variant::Signed) {
                EXPECT_TRUE(started);
                // The shell does not wait for the program.
                ASSERT_TRUE(test::pumpUntil([&] { return exists(marker_); }, 20000));
                Sleep(200);
                EXPECT_NE(std::string::npos, test::readFile(marker_).find(utility::ustring::toUtf8(parameters)))
                    << test::readFile(marker_);
                EXPECT_TRUE(exists(program_));
            } else {
                // Refused before anything was started: the marker cannot come later.
                EXPECT_FALSE(started);
                EXPECT_FALSE(exists(marker_));
                EXPECT_FALSE(exists(program_)) << "a refused program is deleted";
            }
        }
    }
    EXPECT_FALSE(downloadedprogram::check(dir_ + L"\\missing.exe"));
    EXPECT_FALSE(downloadedprogram::run(dir_ + L"\\missing.exe", L"", 1000));
}

// What a replacement of the program between its check and its start met.
struct SwapAttempt {
    bool made = false;
    DWORD writeError = 0;
    bool moved = false;
    bool deleted = false;
};
SwapAttempt swapAttempt;

void trySwap(const std::wstring& path) {
    swapAttempt.made = true;
    HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    swapAttempt.writeError = writer == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    if (writer != INVALID_HANDLE_VALUE)
        CloseHandle(writer);
    swapAttempt.moved = MoveFileExW(path.c_str(), (path + L".moved").c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
    swapAttempt.deleted = DeleteFileW(path.c_str()) != FALSE;
}

// The checked file stays locked against writes, renames and deletes from the
// check until the program has started: what starts is what was checked.
TEST_F(DownloadedProgramTest, TheCheckedProgramCannotBeReplacedBeforeItStarts) {
    downloadedprogram::beforeStart = trySwap;
    for (bool throughShell : {false, true}) {
        SCOPED_TRACE(throughShell ? "shell" : "run");
        swapAttempt = SwapAttempt();
        DeleteFileW(marker_.c_str());
        ASSERT_NO_FATAL_FAILURE(download(Variant::Signed));
        const bool started = throughShell ? downloadedprogram::shell(program_, L"--path=" + dir_ + L"\\")
                                          : downloadedprogram::run(program_, L"--path=" + dir_ + L"\\", 30000);
        EXPECT_TRUE(started);
        EXPECT_TRUE(swapAttempt.made);
        EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), swapAttempt.writeError);
        EXPECT_FALSE(swapAttempt.moved);
        EXPECT_FALSE(swapAttempt.deleted);
        EXPECT_TRUE(test::pumpUntil([&] { return exists(marker_); }, 20000)) << "the checked program did not run";
        // The shell does not wait: let the program end before its folder goes.
        test::pumpFor(500);
    }
    downloadedprogram::beforeStart = nullptr;
}

}  // namespace
