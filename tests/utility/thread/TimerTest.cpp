/*
 * Checks that a Timer runs its work again and again while the test pumps messages, until killTimer
 * ends it. The timer owns the work: a kill from inside the run puts off the release until the run
 * is over, and a second setTimer replaces the old work.
 */
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include "utility/thread/Runable.h"
#include "utility/thread/Timer.h"

namespace {

using utility::Timer;

TEST(Timer, FiresRepeatedlyUntilKilled) {
    Timer timer;
    int fired = 0;
    ASSERT_TRUE(timer.setTimer(30, [&] { ++fired; }));
    EXPECT_TRUE(timer.running());
    EXPECT_TRUE(test::pumpUntil([&] { return fired >= 3; }, 5000));

    timer.killTimer();
    EXPECT_FALSE(timer.running());
    int atKill = fired;
    // The 200 ms cover more than six periods of 30 ms, so a timer still alive would raise the
    // count.
    test::pumpFor(200);
    EXPECT_EQ(atKill, fired);

    timer.killTimer();  // on a stopped timer: nothing
    EXPECT_FALSE(timer.running());
}

struct SelfKilling : Runable {
    SelfKilling(Timer& timer, bool& destroyed, bool& destroyedDuringRun)
        : timer_(timer), destroyed_(destroyed), destroyedDuringRun_(destroyedDuringRun) {}
    ~SelfKilling() override { destroyed_ = true; }
    void run() override {
        timer_.killTimer();
        // Still alive here: the timer releases its work after the run.
        destroyedDuringRun_ = destroyed_;
        ++runs;
    }
    Timer& timer_;
    // These refer to flags in the test, which outlive this object, so the destructor's mark can
    // still be read after the release.
    bool& destroyed_;
    bool& destroyedDuringRun_;
    int runs = 0;
};

TEST(Timer, KillFromInsideItsOwnRunReleasesTheWorkAfterTheRun) {
    Timer timer;
    bool destroyed = false, destroyedDuringRun = false;
    ASSERT_TRUE(timer.setTimer(20, new SelfKilling(timer, destroyed, destroyedDuringRun)));
    EXPECT_TRUE(test::pumpUntil([&] { return destroyed; }, 5000));
    EXPECT_FALSE(destroyedDuringRun);
    EXPECT_FALSE(timer.running());
}

TEST(Timer, NewPeriodReplacesTheOldWork) {
    Timer timer;
    int first = 0, second = 0;
    timer.setTimer(20, [&] { ++first; });
    test::pumpUntil([&] { return first >= 1; }, 5000);
    timer.setTimer(20, [&] { ++second; });
    // Read before any more messages are pumped, so a late tick of the replaced work would show as
    // a higher count.
    int firstAtSwitch = first;
    EXPECT_TRUE(test::pumpUntil([&] { return second >= 2; }, 5000));
    EXPECT_EQ(firstAtSwitch, first);
}

}  // namespace
