#pragma once

namespace utility {

class logger {
public:
    // printf-style wide logging from any thread, formatted by the Windows C
    // runtime's rules (%s takes a wide string). Level 5 for progress, 4 for
    // failures. Discarded before global::initLogFile.
    static void doLog(int level, const wchar_t* format, ...);
};

}  // namespace utility
