/*
 * Routes the messages of one message-only window to timer and task work, on the thread that called
 * init. Timer work stays in its map between runs; task work is released after its one delivery,
 * run or not. Timer work can kill its own timer or nest another run, so two lists shared with
 * Timer decide when it is released.
 */
#include "utility/thread/global.h"

#include <algorithm>

#include "utility/log/CLogImpl.h"
#include "utility/thread/Runable.h"
#include "utility/thread/Task.h"

namespace utility {

global* global::instance_ = nullptr;

void global::init() {
    if (instance_)
        return;
    global* g = new global;
    g->mainThreadId_ = GetCurrentThreadId();
    g->window_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    if (g->window_)
        SetWindowLongPtrW(g->window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&global::dispatchProc));
    // Set even when the window could not be created; Timer::setTimer tests window_ and then
    // refuses the work.
    instance_ = g;
}

void global::initLogFile(const std::wstring& path) {
    global* g = instance_;
    if (!g)
        return;
    if (!g->logger_) {
        ScopedLock lock(g->lock_);
        if (!g->logger_) {
            CLogImpl* logger = new CLogImpl;
            g->logger_ = logger;
        }
    }
    g->logger_->setPath(path);
}

void global::closeLog() {
    if (instance_ && instance_->logger_)
        instance_->logger_->close();
}

bool global::isMainThread() {
    return instance_ && instance_->mainThreadId_ == GetCurrentThreadId();
}

LRESULT CALLBACK global::dispatchProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    global* g = instance_;
    if (g) {
        if (msg == WM_TIMER) {
            g->runTimer(wParam);
            return 0;
        }
        if (msg == Task::kDeliverMessage) {
            g->deliverTask(static_cast<unsigned>(wParam), reinterpret_cast<Runable*>(lParam));
            return 0;
        }
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void global::deliverTask(unsigned taskId, Runable* work) {
    // The lock covers only the count, so other threads need not wait for the work. With a count of
    // 2, two deliveries run, the second erases the entry, and a third is just released.
    bool live = false;
    {
        ScopedLock lock(lock_);
        auto it = tasks_.find(taskId);
        if (it != tasks_.end() && it->second > 0) {
            live = true;
            if (--it->second == 0)
                tasks_.erase(it);
        }
    }
    if (live)
        work->run();
    work->release();
}

void global::runTimer(UINT_PTR timerId) {
    // A WM_TIMER still queued when its timer was killed finds no entry here.
    auto it = timers_.find(timerId);
    if (it == timers_.end())
        return;
    // The work may kill its own timer; it is released only after it returns.
    Runable* work = it->second;
    runningTimerWork_.push_back(work);
    work->run();
    runningTimerWork_.pop_back();
    // If work nests a second run of itself and that run kills the timer, the inner call still
    // finds the outer run listed and returns; the outer call releases the work.
    if (std::find(runningTimerWork_.begin(), runningTimerWork_.end(), work) != runningTimerWork_.end())
        return;
    auto killed = std::find(killedTimerWork_.begin(), killedTimerWork_.end(), work);
    if (killed != killedTimerWork_.end()) {
        killedTimerWork_.erase(killed);
        work->release();
    }
}

}  // namespace utility
