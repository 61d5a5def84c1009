/*
 * Formats a line into a fixed stack buffer and hands it to the sink if one is set, otherwise to
 * the log of the global object.
 */
#include "utility/log/logger.h"

#include <stdarg.h>
#include <stdio.h>

#include <atomic>

#include "utility/log/CLogImpl.h"
#include "utility/thread/global.h"

namespace utility {

namespace {
const size_t kMessageChars = 2048;
std::atomic<logger::Sink> sink{nullptr};
}  // namespace

void logger::setSink(Sink to) {
    sink = to;
}

void logger::doLog(int level, const wchar_t* format, ...) {
    wchar_t message[kMessageChars] = {};
    va_list args;
    va_start(args, format);
    // _vsnwprintf is the C runtime's own, where %s is a wide string.
    int n = _vsnwprintf(message, kMessageChars - 1, format, args);
    va_end(args);
    // Text that doesn't fit gives -1 or fills all 2047 places; either way it is cut to at most
    // 2046 characters.
    if (n < 0 || static_cast<size_t>(n) >= kMessageChars - 1)
        message[kMessageChars - 2] = L'\0';
    if (message[0] == L'\0')
        return;
    // Read once, so the pointer tested is the pointer called.
    if (Sink to = sink) {
        to(level, message);
        return;
    }

    global* g = global::get();
    if (!g || !g->logger())
        return;
    g->logger()->log(level, message);
}

}  // namespace utility
