#pragma once

#include <windows.h>

#include <utility>

#include "utility/thread/Runable.h"

namespace utility {

// A periodic timer whose work runs on the main thread. Set and killed on the
// main thread only.
class Timer {
public:
    Timer() = default;
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Takes ownership of work. A running timer is killed first.
    bool setTimer(UINT ms, Runable* work);

    template <class F, class = IfCallable<F>>
    bool setTimer(UINT ms, F work) {
        return setTimer(ms, newFunctionRunable(std::move(work)));
    }
    void killTimer();
    bool running() const { return id_ != 0; }

private:
    UINT_PTR id_ = 0;
};

}  // namespace utility
