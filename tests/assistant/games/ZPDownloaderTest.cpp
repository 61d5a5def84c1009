#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "assistant/games/ZPDownloader.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WebStub.h"
#include "utility/system/ScopedWin.h"
#include "utility/system/ufile.h"

namespace {

using utility::ufile;

class Recorder : public ZPDownloader::IGameDownloadSink {
public:
    void onProgress(int r, int t) override {
        received = r;
        total = t;
        ++progressCalls;
    }
    void onFinished(std::wstring path) override {
        finishedPath = path;
        ++finished;
    }
    void onFailed() override { ++failed; }

    // Waits for the next end of a transfer, finished or failed.
    bool awaitEnd() {
        int next = ++awaited_;
        return test::pumpUntil([&] { return finished + failed >= next; }, 30000);
    }

    std::atomic<int> received{0};
    std::atomic<int> total{0};
    std::atomic<int> progressCalls{0};
    std::atomic<int> finished{0};
    std::atomic<int> failed{0};
    std::wstring finishedPath;

private:
    int awaited_ = 0;
};

class ZPDownloaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test::makeTempDir(L"zpdl");
        path_ = dir_ + L"\\com.example.game.apk";
    }
    void TearDown() override { test::removeTree(dir_); }

    // Publishes a fresh source under a name of its own, so the stand-in's
    // request log shows only this test's requests.
    std::wstring publish(const std::string& name, size_t size) {
        name_ = name;
        source_ = test::patternBytes(size, static_cast<unsigned>(size));
        EXPECT_TRUE(test::WebStub::publish(name, source_)) << name;
        return test::WebStub::url(L"/" + std::wstring(name.begin(), name.end()));
    }

    std::string partial() const { return test::readFile(path_ + L".tmp"); }
    std::vector<std::string> ranges() const { return test::WebStub::rangesOf(name_); }

    std::wstring dir_;
    std::wstring path_;
    std::string name_;
    std::string source_;
};

TEST_F(ZPDownloaderTest, FirstDownloadAsksFromZeroAndMovesTheFileIntoPlace) {
    std::wstring url = publish("first.apk", 100000);
    ASSERT_TRUE(test::writeFile(path_, "an older copy"));  // the final file is replaced
    Recorder sink;
    ZPDownloader downloader(&sink);
    downloader.download(url, path_);
    ASSERT_TRUE(sink.awaitEnd());

    EXPECT_EQ(1, sink.finished);
    EXPECT_EQ(path_, sink.finishedPath);
    EXPECT_TRUE(test::readFile(path_) == source_);
    EXPECT_FALSE(ufile::pathFileExist(path_ + L".tmp"));
    EXPECT_EQ(std::vector<std::string>{"bytes=0-"}, ranges());
    EXPECT_EQ(100000, sink.received);
    EXPECT_EQ(100000, sink.total);
}

TEST_F(ZPDownloaderTest, ResumeFromAPartialFileWithTheExpectedSize) {
    std::wstring url = publish("resume.apk", 5000);
    ASSERT_TRUE(test::writeFile(path_ + L".tmp", source_.substr(0, 1000)));
    Recorder sink;
    ZPDownloader downloader(&sink);
    downloader.expectedSize = 5000;
    downloader.download(url, path_);
    ASSERT_TRUE(sink.awaitEnd());

    EXPECT_TRUE(test::readFile(path_) == source_);
    // The size probe (no range), then the transfer from the partial size.
    EXPECT_EQ((std::vector<std::string>{"-", "bytes=1000-"}), ranges());
    EXPECT_EQ(5000, sink.total);
}

TEST_F(ZPDownloaderTest, SizeMismatchRestartsFromZeroAndDropsStaleBytes) {
    std::wstring url = publish("mismatch.apk", 6000);
    ASSERT_TRUE(test::writeFile(path_ + L".tmp", test::patternBytes(8000, 99)));  // longer than the new file
    Recorder sink;
    ZPDownloader downloader(&sink);
    downloader.expectedSize = 5000;
    downloader.download(url, path_);
    ASSERT_TRUE(sink.awaitEnd());

    EXPECT_EQ((std::vector<std::string>{"-", "bytes=0-"}), ranges());
    EXPECT_TRUE(test::readFile(path_) == source_);
    EXPECT_EQ(6000, sink.total);
}

TEST_F(ZPDownloaderTest, NoProbeWithoutAnExpectedSize) {
    std::wstring url = publish("noprobe.apk", 5000);
    ASSERT_TRUE(test::writeFile(path_ + L".tmp", source_.substr(0, 1000)));
    Recorder sink;
    ZPDownloader downloader(&sink);
    downloader.download(url, path_);
    ASSERT_TRUE(sink.awaitEnd());

    EXPECT_EQ(std::vector<std::string>{"bytes=1000-"}, ranges());
    EXPECT_TRUE(test::readFile(path_) == source_);
}

TEST_F(ZPDownloaderTest, ServerIgnoringTheRangeRestartsInsteadOfAppending) {
    std::wstring url = publish("norange.apk", 50000);
    ASSERT_TRUE(test::writeFile(path_ + L".tmp", source_.substr(0, 1000)));
    Recorder sink;
    ZPDownloader downloader(&sink);
    downloader.download(url + L"?norange=1", path_);
    ASSERT_TRUE(sink.awaitEnd());

    EXPECT_TRUE(test::readFile(path_) == source_);
    EXPECT_EQ(50000, sink.total);
}

TEST_F(ZPDownloaderTest, RefusedAndFailedTransfersKeepThePartialFileAndNeverFinish) {
    std::wstring url = publish("refused.apk", 300000);
    const std::string kept = source_.substr(0, 1000);
    struct Case {
        std::wstring url;
        bool partialGrows;
    } cases[] = {
        {url + L"?status=500", false},
        {url + L"?nolength=1", false},
        {url + L"?length=3000000000", false},  // 2 GB or more
        {L"http://127.0.0.1:1/refused.apk", false},  // nothing listens there
        {url + L"?cut=20000", true},               // connection cut
        {url + L"?length=400000", true},           // body shorter than announced
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.url.c_str());
        ufile::removeFile(path_);
        ASSERT_TRUE(test::writeFile(path_ + L".tmp", kept));
        Recorder sink;
        ZPDownloader downloader(&sink);
        downloader.download(c.url, path_);
        ASSERT_TRUE(sink.awaitEnd());

        EXPECT_EQ(0, sink.finished);
        EXPECT_EQ(1, sink.failed);
        EXPECT_FALSE(ufile::pathFileExist(path_));
        std::string now = partial();
        if (c.partialGrows) {
            EXPECT_GT(now.size(), kept.size());
            EXPECT_TRUE(now == source_.substr(0, now.size()));
        } else {
            EXPECT_TRUE(now == kept);
        }
    }
}

TEST_F(ZPDownloaderTest, FailedFinalMoveKeepsThePartialFileAndTheNextAttemptFinishes) {
    std::wstring url = publish("move.apk", 20000);
    ASSERT_TRUE(ufile::makeDir(path_ + L"\\busy"));  // a folder holds the final name
    Recorder sink;
    ZPDownloader downloader(&sink);
    downloader.download(url, path_);
    ASSERT_TRUE(sink.awaitEnd());

    EXPECT_EQ(0, sink.finished);
    EXPECT_EQ(1, sink.failed);
    EXPECT_TRUE(partial() == source_);

    ASSERT_TRUE(ufile::removeDir(path_));
    downloader.download(url, path_);
    ASSERT_TRUE(sink.awaitEnd());
    EXPECT_EQ(1, sink.finished);
    EXPECT_TRUE(test::readFile(path_) == source_);
    EXPECT_FALSE(ufile::pathFileExist(path_ + L".tmp"));
}

// A partial file that reaches the end of the server's file: the range from
// there is refused with 416, as real servers do.
TEST_F(ZPDownloaderTest, PartialFileAtOrPastTheServersSizeFinishesOrRestarts) {
    publish("whole.apk", 70000);
    const std::string larger = source_ + test::patternBytes(3000, 7);
    struct Case {
        const char* name;
        std::string partial;
        int expectedSize;
        std::vector<std::string> ranges;
    } cases[] = {
        {"whole, unknown size", source_, 0, {"bytes=70000-", "-"}},
        {"whole, expected size", source_, 70000, {"-"}},
        {"larger, unknown size", larger, 0, {"bytes=73000-", "-", "bytes=0-"}},
        {"larger, expected size", larger, 70000, {"-", "bytes=0-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A name of its own per case, with the same bytes.
        std::wstring url = publish("whole" + std::to_string(&c - cases) + ".apk", 70000);
        ufile::removeFile(path_);
        ASSERT_TRUE(test::writeFile(path_ + L".tmp", c.partial));
        Recorder sink;
        ZPDownloader downloader(&sink);
        downloader.expectedSize = c.expectedSize;
        downloader.download(url, path_);
        ASSERT_TRUE(sink.awaitEnd());

        EXPECT_EQ(1, sink.finished);
        EXPECT_TRUE(test::readFile(path_) == source_);
        EXPECT_FALSE(ufile::pathFileExist(path_ + L".tmp"));
        EXPECT_EQ(c.ranges, ranges());
    }
}

TEST_F(ZPDownloaderTest, CutsAtManyPointsThenResumeEndIdentical) {
    std::wstring url = publish("cuts.apk", 400000);
    Recorder sink;
    ZPDownloader downloader(&sink);
    size_t before = 0;
    for (int cut : {1, 999, 32767, 32768, 32769, 65536, 100001}) {
        SCOPED_TRACE(cut);
        downloader.download(url + L"?cut=" + std::to_wstring(cut), path_);
        ASSERT_TRUE(sink.awaitEnd());
        size_t now = partial().size();
        EXPECT_EQ(before + static_cast<size_t>(cut), now);
        before = now;
    }
    downloader.download(url, path_);
    ASSERT_TRUE(sink.awaitEnd());
    EXPECT_EQ(1, sink.finished);
    EXPECT_TRUE(test::readFile(path_) == source_);
}

// The user's resume of a transfer that failed (the tile shows it paused)
// fetches the rest; it is never taken for a pause.
TEST_F(ZPDownloaderTest, AFailedTransferIsPausedAndResumeFinishesIt) {
    std::wstring url = publish("failed.apk", 300000);
    Recorder sink;
    ZPDownloader downloader(&sink);
    downloader.download(url + L"?cut=160000", path_);
    ASSERT_TRUE(sink.awaitEnd());
    ASSERT_EQ(1, sink.failed);
    EXPECT_TRUE(downloader.isPaused());

    // The address still cuts after 160000 bytes, more than the rest.
    downloader.resume();
    ASSERT_TRUE(sink.awaitEnd());
    EXPECT_EQ(1, sink.finished);
    EXPECT_FALSE(downloader.isPaused());
    EXPECT_TRUE(test::readFile(path_) == source_);
    EXPECT_EQ((std::vector<std::string>{"bytes=0-", "bytes=160000-"}), ranges());
}

TEST_F(ZPDownloaderTest, PauseAndResumeContinueFromTheBytesOnDisk) {
    std::wstring url = publish("pause.apk", 400000);
    Recorder sink;
    ZPDownloader downloader(&sink);
    downloader.download(url + L"?delay=100", path_);
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(test::pumpUntil([&] { return sink.received > 50000 * (round + 1); }, 20000));
        downloader.pause();
        EXPECT_TRUE(downloader.isPaused());
        // Nothing is written after pause returns.
        size_t onDisk = partial().size();
        EXPECT_TRUE(partial() == source_.substr(0, onDisk));
        downloader.resume();
        EXPECT_FALSE(downloader.isPaused());
        ASSERT_TRUE(test::pumpUntil([&] { return sink.received > static_cast<int>(onDisk); }, 20000));
        EXPECT_GE(ranges().size(), static_cast<size_t>(round + 2));
        EXPECT_EQ("bytes=" + std::to_string(onDisk) + "-", ranges()[round + 1]);
    }
    ASSERT_TRUE(sink.awaitEnd());
    EXPECT_EQ(1, sink.finished);
    EXPECT_EQ(0, sink.failed);  // a pause is no failure
    EXPECT_TRUE(test::readFile(path_) == source_);
}

// A pause that comes before the worker has sent its request holds the
// transfer all the same: nothing arrives on disk until the resume.
TEST_F(ZPDownloaderTest, APauseRightAfterTheStartHoldsTheTransfer) {
    std::wstring url = publish("early.apk", 300000);
    Recorder sink;
    ZPDownloader downloader(&sink);
    downloader.download(url + L"?delay=100", path_);  // about 2 s at full speed
    downloader.pause();
    test::pumpUntil([&] { return sink.finished + sink.failed > 0; }, 3000);
    EXPECT_EQ(0, sink.finished);
    EXPECT_EQ(0, sink.failed);
    EXPECT_TRUE(downloader.isPaused());
    EXPECT_LT(partial().size(), source_.size());

    downloader.resume();
    ASSERT_TRUE(sink.awaitEnd());
    EXPECT_EQ(1, sink.finished);
    EXPECT_TRUE(test::readFile(path_) == source_);
}

// The owner hears of progress outside the downloader's lock: a pause never
// waits for an owner that is busy with a report (one that waits for the main
// thread would otherwise never be answered).
TEST_F(ZPDownloaderTest, APauseNeverWaitsForTheOwnersProgressReport) {
    class BusyOwner : public Recorder {
    public:
        void onProgress(int r, int t) override {
            Recorder::onProgress(r, t);
            if (reporting_.exchange(true))
                return;
            SetEvent(inReport.get());
            WaitForSingleObject(release.get(), 5000);
        }
        utility::ScopedHandle inReport{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
        utility::ScopedHandle release{CreateEventW(nullptr, TRUE, FALSE, nullptr)};

    private:
        std::atomic<bool> reporting_{false};
    } owner;
    std::wstring url = publish("busy.apk", 300000);
    ZPDownloader downloader(&owner);
    downloader.download(url + L"?delay=50", path_);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(owner.inReport.get(), 20000));
    const DWORD start = GetTickCount();
    downloader.pause();
    EXPECT_LT(GetTickCount() - start, 2000u);
    SetEvent(owner.release.get());
}

// On a slow link progress keeps coming while the body arrives, yet no more
// than the throttle lets through, and the final value always arrives.
TEST_F(ZPDownloaderTest, ProgressOnASlowLinkIsThrottledAndEndsWithTheTotal) {
    std::wstring url = publish("slow.apk", 300000);
    Recorder sink;
    ZPDownloader downloader(&sink);
    DWORD start = GetTickCount();
    downloader.download(url + L"?delay=100", path_);  // about 160 KB/s
    ASSERT_TRUE(sink.awaitEnd());
    DWORD elapsed = GetTickCount() - start;

    EXPECT_EQ(1, sink.finished);
    EXPECT_EQ(300000, sink.received);
    EXPECT_EQ(300000, sink.total);
    EXPECT_GE(sink.progressCalls, 3) << elapsed << " ms";
    EXPECT_LE(sink.progressCalls, static_cast<int>(elapsed / 500 + 2)) << elapsed << " ms";
}

TEST_F(ZPDownloaderTest, ResumesAfterTheProcessWasKilled) {
    std::wstring url = publish("killed.apk", 600000);
    for (int killAfter : {40000, 200000}) {
        SCOPED_TRACE(killAfter);
        test::Child child;
        ASSERT_TRUE(test::startChild(L"\"" + test::binDir() + L"zptest_gamedownload.exe\" \"" + url +
                                         L"?delay=20\" \"" + path_ + L"\"",
                                     child));
        unsigned long long size = 0;
        ASSERT_TRUE(test::pumpUntil(
            [&] { return ufile::getFileSize(path_ + L".tmp", size) && size > static_cast<unsigned>(killAfter); },
            30000));
        TerminateProcess(child.process, 9);
        child.wait(5000);
    }
    std::string left = partial();
    EXPECT_TRUE(left == source_.substr(0, left.size()));

    Recorder sink;
    ZPDownloader downloader(&sink);
    downloader.expectedSize = 600000;
    downloader.download(url, path_);
    ASSERT_TRUE(sink.awaitEnd());
    EXPECT_EQ(1, sink.finished);
    EXPECT_TRUE(test::readFile(path_) == source_);
}

}  // namespace
