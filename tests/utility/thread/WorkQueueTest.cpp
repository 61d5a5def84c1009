#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <vector>

#include "tests/support/TestSupport.h"
#include "utility/system/ScopedWin.h"
#include "utility/thread/WorkQueue.h"

namespace {

using utility::WorkQueue;

// A queue whose worker takes entries one by one and records them; gate, when
// set, holds the worker before each entry until it is signalled.
struct Recorder {
    std::atomic<int> taken{0};
    std::vector<int> order;  // written by the worker only
    std::vector<DWORD> threads;
    HANDLE gate = nullptr;
    WorkQueue<int> queue{L"test queue", [this] {
        int value;
        while (queue.takeFront(value)) {
            if (gate)
                WaitForSingleObject(gate, INFINITE);
            order.push_back(value);
            threads.push_back(GetCurrentThreadId());
            ++taken;
        }
    }};
    ~Recorder() { queue.stop(5000); }
};

// The worker ends each time it finds the queue empty; entries pushed right
// then must start a new worker rather than wait for nobody.
TEST(WorkQueue, EveryEntryIsTakenWhileWorkersComeAndGo) {
    Recorder r;
    const int kEntries = 400;
    int started = 0;
    for (int i = 0; i < kEntries; ++i) {
        if (r.queue.push(i) == WorkQueue<int>::kStarted)
            ++started;
        if (i % 3 == 0)
            Sleep(i % 2);
    }
    EXPECT_TRUE(test::pumpUntil([&] { return r.taken == kEntries; }, 20000)) << r.taken;
    EXPECT_GT(started, 1) << "the worker never ended in between: the race was not exercised";
    r.queue.stop(5000);
    for (int i = 0; i < kEntries; ++i)
        ASSERT_EQ(i, r.order[i]);
}

TEST(WorkQueue, EntriesAddedWhileTheWorkerRunsAreTakenByItInOrder) {
    Recorder r;
    utility::ScopedHandle gate(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    r.gate = gate.get();
    EXPECT_EQ(WorkQueue<int>::kStarted, r.queue.push(1));
    for (int value : {2, 3, 4})
        EXPECT_EQ(WorkQueue<int>::kQueued, r.queue.push(value));
    SetEvent(gate.get());
    ASSERT_TRUE(test::pumpUntil([&] { return r.taken == 4; }, 10000));
    r.queue.stop(5000);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), r.order);
    EXPECT_EQ(std::vector<DWORD>(4, r.threads[0]), r.threads);
}

TEST(WorkQueue, AChangeThatQueuesNothingStartsNoWorker) {
    Recorder r;
    EXPECT_EQ(WorkQueue<int>::kNotAdded, r.queue.add([](std::deque<int>&) { return false; }));
    Sleep(100);
    EXPECT_EQ(0, r.taken);
}

// A worker ended by stop leaves entries behind; the next entry starts a new
// worker, which takes them all.
TEST(WorkQueue, AfterStopTheNextEntryStartsANewWorker) {
    Recorder r;
    utility::ScopedHandle gate(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    r.gate = gate.get();
    r.queue.push(1);
    r.queue.push(2);
    Sleep(100);
    r.queue.stop(100);  // the worker waits at the gate: it is ended
    r.gate = nullptr;
    EXPECT_EQ(WorkQueue<int>::kStarted, r.queue.push(3));
    ASSERT_TRUE(test::pumpUntil([&] { return r.taken == 2; }, 10000));
    r.queue.stop(5000);
    EXPECT_EQ((std::vector<int>{2, 3}), r.order);
}

}  // namespace
