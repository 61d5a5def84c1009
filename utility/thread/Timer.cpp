/*
 * Files a timer's work in global's map under a fresh id, where runTimer finds it on each WM_TIMER.
 * Setting takes ownership of the work even when it fails.
 */
#include "utility/thread/Timer.h"

#include <algorithm>

#include "utility/thread/Runable.h"
#include "utility/thread/global.h"

namespace utility {

namespace {
// Starts at 1 because an id_ of 0 means no timer.
UINT_PTR nextTimerId = 1;
}

Timer::~Timer() {
    killTimer();
}

bool Timer::setTimer(UINT ms, Runable* work) {
    killTimer();
    global* g = global::get();
    if (!g || !g->window_) {
        work->release();
        return false;
    }
    UINT_PTR id = nextTimerId++;
    if (!SetTimer(g->window_, id, ms, nullptr)) {
        work->release();
        return false;
    }
    g->timers_[id] = work;
    id_ = id;
    return true;
}

void Timer::killTimer() {
    if (id_ == 0)
        return;
    global* g = global::get();
    KillTimer(g->window_, id_);
    auto it = g->timers_.find(id_);
    if (it != g->timers_.end()) {
        Runable* work = it->second;
        g->timers_.erase(it);
        // Work still running is handed to runTimer, which releases it after its last nested run
        // returns.
        const auto& running = g->runningTimerWork_;
        if (std::find(running.begin(), running.end(), work) != running.end())
            g->killedTimerWork_.push_back(work);
        else
            work->release();
    }
    id_ = 0;
}

}  // namespace utility
