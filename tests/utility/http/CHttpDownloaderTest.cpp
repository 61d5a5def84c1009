/*
 * Checks CHttpDownloader and CHttpDownloaderEx against the web stub, whose query string picks the
 * fault or delay of a reply. The first returns its result from the call itself, and its start,
 * waitFor and stop are tried with work on another thread; the second answers through the finished,
 * failed and progress callbacks, which the test waits for. The tests share 300,000 bytes published
 * once, while each writes into a temporary directory of its own that is removed afterwards.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "tests/support/TestSupport.h"
#include "tests/support/WebStub.h"
#include "utility/http/CHttpDownloader.h"
#include "utility/http/CHttpDownloaderEx.h"
#include "utility/system/ufile.h"
#include "utility/thread/Runable.h"

namespace {

using utility::CHttpDownloader;

class DownloaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        source_ = test::patternBytes(300000, 2);
        ASSERT_TRUE(test::WebStub::publish("dl.bin", source_));
        // One byte over the limit: the smallest reply that download2mem has to refuse.
        ASSERT_TRUE(test::WebStub::publish("big.json", test::patternBytes(CHttpDownloader::kMaxMemoryReply + 1, 3)));
    }
    void SetUp() override { dir_ = test::makeTempDir(L"httpdl"); }
    void TearDown() override { test::removeTree(dir_); }

    std::wstring dir_;
    static std::string source_;
};

std::string DownloaderTest::source_;

// Keeps just the latest report, so after a download it shows whether the last one covered the
// whole file.
class LastProgress : public CHttpDownloader::IHttpDownloadSink {
public:
    void onProgress(int r, int t) override {
        ++calls;
        received = r;
        total = t;
    }
    int calls = 0;
    int received = 0;
    int total = 0;
};

TEST_F(DownloaderTest, ToMemoryKeepsTheBytesAndRefusesOversizedReplies) {
    CHttpDownloader downloader;
    std::string out;
    ASSERT_TRUE(downloader.download2mem(out, test::WebStub::url(L"/dl.bin")));
    EXPECT_TRUE(out == source_);

    // The same downloader goes on after a success and after a refusal, so no call may depend on a
    // fresh object.
    EXPECT_FALSE(downloader.download2mem(out, test::WebStub::url(L"/big.json")));
    EXPECT_FALSE(downloader.download2mem(out, test::WebStub::url(L"/dl.bin?status=500")));
}

TEST_F(DownloaderTest, ToFileReportsProgressAndLeavesNothingOnFailure) {
    CHttpDownloader downloader;
    std::wstring path = dir_ + L"\\out.bin";
    LastProgress progress;
    ASSERT_TRUE(downloader.download2file(test::WebStub::url(L"/dl.bin"), path, &progress));
    EXPECT_TRUE(test::readFile(path) == source_);
    EXPECT_GE(progress.calls, 1);
    EXPECT_EQ(progress.total, progress.received);
    EXPECT_EQ(static_cast<int>(source_.size()), progress.total);

    // A failed download over an existing file keeps the old file intact.
    for (const wchar_t* query : {L"?cut=100000", L"?status=503", L"?length=400000"}) {
        // The faults strike after 100,000 bytes, before any body, and at the end, where 100,000 of
        // the announced 400,000 bytes are missing.
        SCOPED_TRACE(testing::Message() << query);
        EXPECT_FALSE(downloader.download2file(test::WebStub::url(std::wstring(L"/dl.bin") + query), path, nullptr));
        EXPECT_TRUE(test::readFile(path) == source_);
        // No partial .download file may stay beside the target.
        EXPECT_FALSE(utility::ufile::pathFileExist(path + L".download"));
    }
}

TEST_F(DownloaderTest, StopEndsAWaitAndARunningTransfer) {
    CHttpDownloader downloader;
    // -1 means not answered yet; waitFor's false becomes 0 and its true 1.
    std::atomic<int> waitAnswer{-1};
    std::atomic<bool> transferOk{true};
    std::atomic<bool> done{false};
    std::wstring path = dir_ + L"\\slow.bin";
    // One stop has to end both steps: the running transfer fails, and the waitFor after it returns
    // false at once instead of waiting its 10 seconds.
    ASSERT_TRUE(downloader.start(newFunctionRunable([&] {
        transferOk = downloader.download2file(test::WebStub::url(L"/dl.bin?delay=100"), path, nullptr);
        waitAnswer = downloader.waitFor(10000) ? 1 : 0;
        done = true;
    })));
    // Gives the transfer time to get under way before it is stopped.
    Sleep(300);
    DWORD start = GetTickCount();
    downloader.stop();
    EXPECT_LT(GetTickCount() - start, 3000u);
    // Checked without waiting: stop must not return before the work has ended.
    EXPECT_TRUE(done);
    EXPECT_FALSE(transferOk);
    EXPECT_EQ(0, waitAnswer);

    // After a new start the wait runs its time again.
    std::atomic<int> second{-1};
    ASSERT_TRUE(downloader.start(newFunctionRunable([&] { second = downloader.waitFor(10) ? 1 : 0; })));
    EXPECT_TRUE(test::pumpUntil([&] { return second != -1; }, 5000));
    // True means the 10 ms ran out undisturbed, so start must have cleared the earlier stop.
    EXPECT_EQ(1, second);
}

TEST_F(DownloaderTest, ExReportsFinishedWithProgressOrFailed) {
    struct Case {
        const wchar_t* query;
        bool finished;
    } cases[] = {{L"", true}, {L"?cut=5000", false}, {L"?status=500", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.query);
        utility::CHttpDownloaderEx downloader;
        std::atomic<int> finished{0}, failed{0}, lastReceived{0}, lastTotal{0};
        downloader.finished = [&] { ++finished; };
        downloader.failed = [&] { ++failed; };
        downloader.progress = [&](int received, int total) {
            lastReceived = received;
            lastTotal = total;
        };
        std::wstring path = dir_ + L"\\ex.bin";
        // Removes the file of the case before. Otherwise the ex.bin of the successful first case
        // would still be there when a failed one checks that no file exists.
        utility::ufile::removeFile(path);
        downloader.download2file(test::WebStub::url(std::wstring(L"/dl.bin") + c.query), path);
        ASSERT_TRUE(test::pumpUntil([&] { return finished + failed > 0; }, 10000));
        // The callbacks hold references to the counters, which are destroyed before the
        // downloader, so it is stopped while they still exist.
        downloader.stop();
        EXPECT_EQ(c.finished ? 1 : 0, finished);
        // Exactly one of the two callbacks may come, and once.
        EXPECT_EQ(c.finished ? 0 : 1, failed);
        if (c.finished) {
            EXPECT_TRUE(test::readFile(path) == source_);
            EXPECT_EQ(static_cast<int>(source_.size()), lastReceived);
            EXPECT_EQ(static_cast<int>(source_.size()), lastTotal);
        } else {
            EXPECT_FALSE(utility::ufile::pathFileExist(path));
        }
    }
}

}  // namespace
