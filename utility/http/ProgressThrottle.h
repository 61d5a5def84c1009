#pragma once

#include <windows.h>

namespace utility {

// Throttles progress: the first value and the final one (received == total)
// pass at once, others when the interval since the last report has passed.
// At the source, on the transferring thread, the one held back last is
// handed over by flush when the transfer ends, so the last value always
// arrives; owners post it to the main thread, where what the user sees
// changes at most once a second.
class ProgressThrottle {
public:
    static const DWORD kIntervalMs = 500;
    static const DWORD kShowIntervalMs = 1000;

    explicit ProgressThrottle(DWORD intervalMs = kIntervalMs) : intervalMs_(intervalMs) {}

    // Records the value; true when it is to be reported now.
    bool update(int received, int total);
    // True, with the value, when the last recorded one was held back.
    bool flush(int& received, int& total);

private:
    DWORD intervalMs_;
    ULONGLONG lastReport_ = 0;
    bool reported_ = false;
    bool pending_ = false;
    int received_ = 0;
    int total_ = 0;
};

}  // namespace utility
