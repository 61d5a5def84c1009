#pragma once

#include <windows.h>

namespace utility {

// Throttles progress at its source, on the transferring thread: the first
// value and the final one (received == total) pass at once, others when the
// interval since the last report has passed, and the one held back last is
// handed over by flush when the transfer ends, so the last value always
// arrives. Owners post progress to the main thread; a tile shows it at most
// once a second, so nothing is lost by holding values back.
class ProgressThrottle {
public:
    static const DWORD kIntervalMs = 500;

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
