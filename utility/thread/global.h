#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "utility/thread/CriticalSection.h"

class Runable;

namespace utility {

class CLogImpl;

// The process-wide state of the utility library: the dispatch window that runs
// tasks and timers on the main thread, and the logger.
class global {
public:
    // First call of the library, made once on the thread that runs the
    // message loop.
    static void init();

    // Creates the logger on first use and sets the log file path.
    static void initLogFile(const std::wstring& path);

    // Writes every queued log line and stops the writer (bounded wait). Made
    // by a program's normal end so that its last lines are not lost.
    static void closeLog();

    static global* get() { return instance_; }
    static bool isMainThread();

    CLogImpl* logger() const { return logger_; }
    HWND dispatchWindow() const { return window_; }

private:
    friend class Task;
    friend class Timer;

    global() = default;
    static LRESULT CALLBACK dispatchProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void deliverTask(unsigned taskId, Runable* work);
    void runTimer(UINT_PTR timerId);

    static global* instance_;

    CriticalSection lock_;
    DWORD mainThreadId_ = 0;
    HWND window_ = nullptr;
    CLogImpl* logger_ = nullptr;

    // Main thread only.
    std::map<UINT_PTR, Runable*> timers_;
    // Timer work being run (a modal loop inside it may nest another run) and
    // work whose timer was killed meanwhile, released once its last run ends.
    std::vector<Runable*> runningTimerWork_;
    std::vector<Runable*> killedTimerWork_;

    // Guarded by lock_: pending deliveries per task id. A stopped task has no
    // entry, so whatever it still had in the message queue is dropped.
    std::map<unsigned, int> tasks_;
    unsigned nextTaskId_ = 1;
};

}  // namespace utility
