#pragma once

class Runable;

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
    void stop();

private:
    unsigned id_ = 0;
};

}  // namespace utility
