#pragma once

#include <utility>

#include "utility/thread/Runable.h"

namespace utility {

// Hands work from any thread to the main thread. Embedded in its owner;
// stopping (or destroying) it drops every delivery still on its way.
class Task {
public:
    static const unsigned kDeliverMessage = 8888;

    Task() = default;
    ~Task();
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    // Takes ownership of work; the main thread runs and releases it later.
    void post(Runable* work);

    // Runs a callable on the main thread: task_.post([this] { ... }).
    template <class F, class = IfCallable<F>>
    void post(F work) {
        post(newFunctionRunable(std::move(work)));
    }

    void stop();

private:
    unsigned id_ = 0;
};

}  // namespace utility
