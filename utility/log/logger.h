#pragma once

namespace utility {

class logger {
public:
    // The level numbers as the log file tags them. The programs log progress
    // as kPerf and failures as kError; the other levels exist for the format.
    enum Level {
        kVerbose = 1,
        kInfo = 2,
        kWarning = 3,
        kError = 4,
        kPerf = 5,
    };

    // printf-style wide logging from any thread, formatted by the Windows C
    // runtime's rules (%s takes a wide string). Levels outside the table are
    // dropped. Discarded before global::initLogFile, unless a sink is set.
    static void doLog(int level, const wchar_t* format, ...);

    // Takes every formatted line in place of the log file: for a program
    // that keeps a log of its own. Set once at start-up, before any thread
    // logs; null hands the lines back to the file. Called on the logging
    // thread.
    typedef void (*Sink)(int level, const wchar_t* line);
    static void setSink(Sink sink);
};

}  // namespace utility
