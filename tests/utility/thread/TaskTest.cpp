/*
 * Checks how Task hands posted work to the main thread: post only queues it, and it runs while the
 * test pumps messages. The task owns what it is given and releases it after the run, or without a
 * run once it is stopped or destroyed. Probe counts both events, so a test can tell dropped work
 * from work still waiting.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "tests/support/TestSupport.h"
#include "utility/thread/Runable.h"
#include "utility/thread/Task.h"
#include "utility/thread/ThreadBase.h"

namespace {

using utility::Task;

// Counts runs and destructions, so a test sees both "ran" and "released".
struct Probe : Runable {
    Probe(int& runs, int& releases) : runs_(runs), releases_(releases) {}
    ~Probe() override { ++releases_; }
    void run() override { ++runs_; }
    int& runs_;
    int& releases_;
};

TEST(Task, WorkPostedFromAWorkerRunsOnTheMainThread) {
    Task task;
    DWORD mainThread = GetCurrentThreadId();
    std::atomic<DWORD> ranOn{0};
    utility::ThreadBase worker;
    worker.start([&] {
        task.post([&] { ranOn = GetCurrentThreadId(); });
    });
    EXPECT_TRUE(test::pumpUntil([&] { return ranOn != 0; }, 5000));
    EXPECT_EQ(mainThread, ranOn.load());
    worker.stop(INFINITE);
}

TEST(Task, PostIsDeliveredLaterNotInline) {
    Task task;
    int runs = 0, releases = 0;
    task.post(new Probe(runs, releases));
    EXPECT_EQ(0, runs);
    // Waits for the release, not the run: the release comes last, so both counts are final when
    // the pump ends.
    EXPECT_TRUE(test::pumpUntil([&] { return releases == 1; }, 5000));
    EXPECT_EQ(1, runs);
}

TEST(Task, StopDropsWorkNotYetDelivered) {
    Task task;
    int runs = 0, releases = 0;
    for (int i = 0; i < 3; ++i)
        task.post(new Probe(runs, releases));
    task.stop();
    test::pumpUntil([&] { return releases == 3; }, 5000);
    EXPECT_EQ(0, runs);
    EXPECT_EQ(3, releases);

    // A later post is delivered again; nothing of before comes back.
    task.post(new Probe(runs, releases));
    test::pumpUntil([&] { return releases == 4; }, 5000);
    EXPECT_EQ(1, runs);
}

TEST(Task, DestroyedTaskDropsItsPendingWork) {
    int runs = 0, releases = 0;
    {
        // The inner scope destroys the task with both items undelivered. Pumping afterwards gives
        // them their chance to run, which they must not take.
        Task task;
        task.post(new Probe(runs, releases));
        task.post(new Probe(runs, releases));
    }
    test::pumpUntil([&] { return releases == 2; }, 5000);
    EXPECT_EQ(0, runs);
}

TEST(Task, ManyWorkersPostingAllArriveInOrderPerWorker) {
    Task task;
    const int kWorkers = 4, kPosts = 200;
    std::vector<int> last(kWorkers, -1);
    int delivered = 0;
    bool ordered = true;
    std::unique_ptr<utility::ThreadBase> workers[kWorkers];
    for (int w = 0; w < kWorkers; ++w) {
        workers[w].reset(new utility::ThreadBase);
        workers[w]->start([&, w] {
            for (int i = 0; i < kPosts; ++i) {
                task.post([&, w, i] {
                    // Items run one at a time on the main thread, so these variables need no lock.
                    // Workers may interleave, but within one worker i must follow i - 1: item 0
                    // expects the initial -1, and a 5 right after a 3 clears ordered for good.
                    ordered = ordered && last[w] == i - 1;
                    last[w] = i;
                    ++delivered;
                });
            }
        });
    }
    EXPECT_TRUE(test::pumpUntil([&] { return delivered == kWorkers * kPosts; }, 10000));
    EXPECT_TRUE(ordered);
    for (auto& w : workers)
        w->stop(INFINITE);
}

}  // namespace
