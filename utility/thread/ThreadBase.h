#pragma once

#include <windows.h>

#include <atomic>
#include <string>

#include "utility/system/ScopedWin.h"
#include "utility/thread/Runable.h"

namespace utility {

// One worker thread running one Runable, with an auto-reset wake event, a
// shutdown flag and a bounded stop. The owner (usually on the main thread)
// calls start, shutdown and stop; the body calls isShutdown and waitFor.
class ThreadBase {
public:
    ThreadBase() = default;
    virtual ~ThreadBase();
    ThreadBase(const ThreadBase&) = delete;
    ThreadBase& operator=(const ThreadBase&) = delete;

    // Takes ownership of work and starts a thread running it, named name for
    // debuggers. Does nothing (work not taken) when a thread exists already:
    // callers stop first.
    bool start(Runable* work, const wchar_t* name = nullptr);

    template <class F, class = IfCallable<F>>
    bool start(F work, const wchar_t* name = nullptr) {
        Runable* runable = newFunctionRunable(std::move(work));
        if (start(runable, name))
            return true;
        runable->release();
        return false;
    }

    // The name given to the last start.
    const std::wstring& name() const { return name_; }

    // Waits up to ms for the thread to end, then ends work that is still
    // running forcibly. Releases the work and the wake event. Does not set
    // the shutdown flag: call shutdown first to let a looping body finish.
    void stop(DWORD ms);

    void shutdown();
    bool isShutdown() const { return shutdown_; }
    bool isRunning() const { return running_; }

    // Interruptible sleep of the body: returns true when woken.
    bool waitFor(DWORD ms);
    void wake();

protected:
    // The thread body; the default runs the stored work.
    virtual void run();

private:
    static unsigned __stdcall threadProc(void* param);

    Runable* runable_ = nullptr;
    std::wstring name_;
    ScopedHandle thread_;
    ScopedHandle wakeEvent_;
    std::atomic<bool> shutdown_{false};
    std::atomic<bool> running_{false};
};

}  // namespace utility
