#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <string>
#include <utility>

#include "utility/thread/CriticalSection.h"
#include "utility/thread/ThreadBase.h"

namespace utility {

// A list of entries and the one worker thread that takes them. The worker
// starts when an entry arrives and no worker is taking entries, and ends when
// it finds the list empty.
//
// Whether a worker still takes entries is known under the list's lock: the
// worker clears it in the same critical section in which it finds nothing to
// take, so an entry added at that moment starts a new worker instead of being
// left behind. A new worker is started only after the old one has returned;
// none is ever ended forcibly to make room for another.
template <class T>
class WorkQueue {
public:
    typedef std::deque<T> Entries;

    enum AddResult {
        kNotAdded,  // the change queued nothing
        kQueued,    // the running worker will take it
        kStarted,   // a new worker was started for it
    };

    // body runs on the worker thread, named name; it takes entries with next.
    WorkQueue(const wchar_t* name, std::function<void()> body) : name_(name), body_(std::move(body)) {}
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    AddResult push(T entry) {
        return add([&](Entries& entries) {
            entries.push_back(std::move(entry));
            return true;
        });
    }

    // Runs change(entries) under the lock; change answers whether it queued
    // work. Starts a worker for it when none is taking entries.
    template <class Change>
    AddResult add(Change change) {
        bool start = false;
        {
            ScopedLock lock(lock_);
            if (!change(entries_))
                return kNotAdded;
            if (!active_)
                active_ = start = true;
        }
        if (!start)
            return kQueued;
        worker_.stop(INFINITE);  // the previous worker has left its loop: let it return
        worker_.start([this] { body_(); }, name_.c_str());
        return kStarted;
    }

    // Worker side: runs take(entries) under the lock. When the worker is asked
    // to end or take answers false (nothing to take), marks the worker as no
    // longer taking entries and answers false: the body must return.
    template <class Take>
    bool next(Take take) {
        ScopedLock lock(lock_);
        if (!worker_.isShutdown() && take(entries_))
            return true;
        active_ = false;
        return false;
    }

    // Worker side: moves the first entry into entry, as next does.
    bool takeFront(T& entry) {
        return next([&](Entries& entries) {
            if (entries.empty())
                return false;
            entry = std::move(entries.front());
            entries.pop_front();
            return true;
        });
    }

    // Runs change(entries) under the lock, for changes that queue no work.
    template <class Change>
    void edit(Change change) {
        ScopedLock lock(lock_);
        change(entries_);
    }

    // The worker's interruptible sleep: true when it is asked to end.
    bool waitFor(DWORD ms) { return worker_.waitFor(ms); }
    bool isShutdown() const { return worker_.isShutdown(); }

    // Asks the worker to end, waits up to ms and then ends it. Entries stay.
    void stop(DWORD ms) {
        worker_.shutdown();
        worker_.stop(ms);
        ScopedLock lock(lock_);
        active_ = false;
    }

private:
    const std::wstring name_;
    const std::function<void()> body_;
    CriticalSection lock_;
    Entries entries_;
    bool active_ = false;  // guarded by lock_
    ThreadBase worker_;
};

}  // namespace utility
