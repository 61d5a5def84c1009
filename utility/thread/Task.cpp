/*
 * Posts work to the main thread as a window message and counts pending deliveries per task id
 * under the shared lock. Stopping erases the count and clears the id, so later work gets a new
 * one.
 */
#include "utility/thread/Task.h"

#include "utility/thread/Runable.h"
#include "utility/thread/global.h"

namespace utility {

Task::~Task() {
    stop();
}

void Task::post(Runable* work) {
    global* g = global::get();
    if (!g || !g->window_) {
        work->release();
        return;
    }
    unsigned id;
    {
        ScopedLock lock(g->lock_);
        if (id_ == 0)
            id_ = g->nextTaskId_++;
        id = id_;
        ++g->tasks_[id];
    }
    // If posting fails, the count is taken back and the work released here; stop may already have
    // removed the entry.
    if (!PostMessageW(g->window_, kDeliverMessage, id, reinterpret_cast<LPARAM>(work))) {
        {
            ScopedLock lock(g->lock_);
            auto it = g->tasks_.find(id);
            if (it != g->tasks_.end() && --it->second == 0)
                g->tasks_.erase(it);
        }
        work->release();
    }
}

void Task::stop() {
    global* g = global::get();
    if (!g)
        return;
    ScopedLock lock(g->lock_);
    if (id_ != 0) {
        g->tasks_.erase(id_);
        id_ = 0;
    }
}

}  // namespace utility
