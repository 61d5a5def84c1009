/*
 * Decides whether a progress value is reported now or stored for a later flush, which hands it out
 * once.
 */
#include "utility/http/ProgressThrottle.h"

namespace utility {

bool ProgressThrottle::update(int received, int total) {
    received_ = received;
    total_ = total;
    ULONGLONG now = GetTickCount64();
    // At a 500 ms interval, a value 200 ms after the last report is held back unless it equals
    // total.
    if (reported_ && received != total && now - lastReport_ < intervalMs_) {
        pending_ = true;
        return false;
    }
    reported_ = true;
    pending_ = false;
    lastReport_ = now;
    return true;
}

bool ProgressThrottle::flush(int& received, int& total) {
    if (!pending_)
        return false;
    pending_ = false;
    received = received_;
    total = total_;
    return true;
}

}  // namespace utility
