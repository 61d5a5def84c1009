/*
 * Checks the life of a ThreadBase: start runs a body on a new thread, shutdown asks it to end, and
 * stop waits up to a bound and then ends it by force. The bodies either cooperate through
 * isShutdown and waitFor or ignore them, and the flags they set and the time taken tell the
 * outcomes apart. A work object passes to the thread only when start succeeds, and it is released
 * by the time stop returns.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <atomic>
#include <string>

#include "utility/thread/Runable.h"
#include "utility/thread/ThreadBase.h"

namespace {

using utility::ThreadBase;

DWORD elapsedSince(DWORD start) {
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives
    // 0x20, or 32 ms.
    return GetTickCount() - start;
}

TEST(ThreadBase, RunsWorkOnItsOwnThreadAndReportsTheEndBeforeStop) {
    ThreadBase thread;
    std::atomic<DWORD> ranOn{0};
    ASSERT_TRUE(thread.start([&] { ranOn = GetCurrentThreadId(); }));
    for (int i = 0; i < 500 && thread.isRunning(); ++i)
        Sleep(10);
    EXPECT_FALSE(thread.isRunning());
    EXPECT_NE(0u, ranOn.load());
    EXPECT_NE(GetCurrentThreadId(), ranOn.load());
    thread.stop(1000);
}

// Debuggers show the name given to start; systems without thread names still
// keep it on the object.
TEST(ThreadBase, NamesItsThread) {
    typedef HRESULT(WINAPI * GetThreadDescriptionFn)(HANDLE, PWSTR*);
    // Looked up at run time because older systems do not export it; a direct call would keep the
    // test program from starting there.
    GetThreadDescriptionFn getDescription = reinterpret_cast<GetThreadDescriptionFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
    ThreadBase thread;
    std::wstring seen = L"(not read)";
    ASSERT_TRUE(thread.start(
        [&] {
            PWSTR text = nullptr;
            if (getDescription && SUCCEEDED(getDescription(GetCurrentThread(), &text))) {
                seen = text;
                LocalFree(text);
            }
        },
        L"apk inspection"));
    // The body writes seen, a plain string, so the thread must have ended before it is read.
    thread.stop(INFINITE);
    EXPECT_EQ(L"apk inspection", thread.name());
    if (getDescription) {
        EXPECT_EQ(L"apk inspection", seen);
    }
}

TEST(ThreadBase, StartWhileAThreadExistsDoesNotTakeTheWork) {
    ThreadBase thread;
    // The body blocks until shutdown, so the first thread surely still exists when the second
    // start is tried.
    ASSERT_TRUE(thread.start([&] { thread.waitFor(INFINITE); }));
    std::atomic<bool> secondRan{false};
    Runable* second = newFunctionRunable([&] { secondRan = true; });
    EXPECT_FALSE(thread.start(second));
    second->release();  // still ours

    thread.shutdown();
    thread.stop(2000);
    EXPECT_FALSE(secondRan);
}

TEST(ThreadBase, StopWithZeroEndsABlockedBodyAtOnce) {
    ThreadBase thread;
    std::atomic<bool> returned{false};
    ASSERT_TRUE(thread.start([&] {
        thread.waitFor(INFINITE);
        // Reached only if the wait returns and the body goes on, so a false value at the end shows
        // that the thread was ended inside the wait.
        returned = true;
    }));
    // Gives the thread time to reach its wait, so that stop meets a blocked body and not one just
    // starting.
    Sleep(50);
    DWORD start = GetTickCount();
    thread.stop(0);
    EXPECT_LT(elapsedSince(start), 1000u);
    EXPECT_FALSE(thread.isRunning());
    EXPECT_FALSE(returned);
}

TEST(ThreadBase, ShutdownThenStopLetsTheBodyReturnNormally) {
    ThreadBase thread;
    std::atomic<int> loops{0};
    std::atomic<bool> returned{false};
    ASSERT_TRUE(thread.start([&] {
        while (!thread.isShutdown()) {
            ++loops;
            thread.waitFor(INFINITE);
        }
        returned = true;
    }));
    Sleep(50);
    thread.shutdown();
    thread.stop(2000);
    EXPECT_TRUE(returned);
    // One pass means the body slept through its single wait until shutdown woke it. A higher count
    // would mean that the wait returned early.
    EXPECT_EQ(1, loops);
}

TEST(ThreadBase, ShutdownBeforeTheWaitMakesTheWaitReturnAtOnce) {
    ThreadBase thread;
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Starts at the largest value so that the check below fails if the body is ended before it
    // stores a time.
    std::atomic<DWORD> waited{INFINITE};
    ASSERT_TRUE(thread.start([&] {
        // The event holds the body back until shutdown has been called, so the request surely
        // comes before the wait.
        WaitForSingleObject(go, INFINITE);
        DWORD start = GetTickCount();
        thread.waitFor(10000);
        waited = elapsedSince(start);
    }));
    thread.shutdown();
    SetEvent(go);
    thread.stop(5000);
    EXPECT_LT(waited.load(), 1000u);
    CloseHandle(go);
}

TEST(ThreadBase, StopReturnsWithinItsBoundForWorkThatIgnoresShutdown) {
    ThreadBase thread;
    ASSERT_TRUE(thread.start([] {
        for (;;)
            Sleep(20);
    }));
    thread.shutdown();
    DWORD start = GetTickCount();
    thread.stop(300);
    DWORD took = elapsedSince(start);
    // The lower bound shows that the body got its 300 ms, with room for the coarse steps of the
    // tick count; the upper one shows that stop then gave up waiting.
    EXPECT_GE(took, 250u);
    EXPECT_LT(took, 2000u);
    EXPECT_FALSE(thread.isRunning());
}

// An ended thread's stack stays mapped under Wine until another thread ends;
// the pages its body used must not stay resident meanwhile.
TEST(ThreadBase, AnEndedThreadKeepsNoStackPagesItsBodyUsed) {
    ThreadBase thread;
    ULONG_PTR low = 0, high = 0;
    ASSERT_TRUE(thread.start([&] {
        // Volatile keeps the writes from being optimised away. One write per 4096 bytes touches
        // each of the 64 pages that 256 KB covers.
        volatile char used[256 * 1024];
        for (size_t i = 0; i < sizeof(used); i += 4096)
            used[i] = 1;
        // Rounded up so that the first page checked lies wholly inside the array: 0x12F345 becomes
        // 0x130000.
        low = (reinterpret_cast<ULONG_PTR>(&used[0]) + 0xFFF) & ~ULONG_PTR(0xFFF);
        // The upper half lies close to the frames the thread's end still uses.
        high = reinterpret_cast<ULONG_PTR>(&used[sizeof(used) / 2]) & ~ULONG_PTR(0xFFF);
    }));
    thread.stop(INFINITE);
    // Makes sure that more than 16 pages are left to check; with an empty range the loop would
    // pass without testing anything.
    ASSERT_LT(low + 16 * 4096, high);
    int resident = 0;
    for (ULONG_PTR page = low; page < high; page += 4096) {
        PSAPI_WORKING_SET_EX_INFORMATION info{};
        info.VirtualAddress = reinterpret_cast<void*>(page);
        ASSERT_TRUE(QueryWorkingSetEx(GetCurrentProcess(), &info, sizeof(info))) << GetLastError();
        // Valid is 1 for a page in memory and 0 otherwise, so the sum counts the resident pages.
        resident += info.VirtualAttributes.Valid;
    }
    EXPECT_EQ(0, resident);
}

TEST(ThreadBase, StopReleasesTheWorkAndTheThreadCanStartAgain) {
    struct Counted : Runable {
        explicit Counted(int& releases) : releases_(releases) {}
        ~Counted() override { ++releases_; }
        void run() override {}
        int& releases_;
    };
    int releases = 0;
    ThreadBase thread;
    ASSERT_TRUE(thread.start(new Counted(releases)));
    thread.stop(INFINITE);
    EXPECT_EQ(1, releases);
    ASSERT_TRUE(thread.start(new Counted(releases)));
    thread.stop(INFINITE);
    EXPECT_EQ(2, releases);
}

}  // namespace
