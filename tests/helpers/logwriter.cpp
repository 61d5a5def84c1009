// Writes log lines through the real logger into the file given on the command
// line, so each test gets a fresh process (the logger is per process).
//   zptest_logwriter PATH edge          the formatting edge cases
//   zptest_logwriter PATH count N TAG   N lines "TAG line i"
//   zptest_logwriter PATH threads T N   T threads, N lines each
//   zptest_logwriter PATH none          opens the logger, logs nothing
//   zptest_logwriter PATH quiet         logs "first", waits until the writer
//                                       has ended (exit 3 if it never does),
//                                       then logs "second"
#include <windows.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

#include "utility/log/logger.h"
#include "utility/system/ScopedWin.h"
#include "utility/thread/Runable.h"
#include "utility/thread/ThreadBase.h"
#include "utility/thread/global.h"

using utility::logger;

namespace {
int threadCount() {
    utility::ScopedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    if (!snapshot)
        return -1;
    int count = 0;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry))
        count += entry.th32OwnerProcessID == GetCurrentProcessId();
    return count;
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3)
        return 2;
    utility::global::init();
    logger::doLog(logger::kPerf, L"before initLogFile: discarded");
    utility::global::initLogFile(argv[1]);
    std::wstring mode = argv[2];

    if (mode == L"edge") {
        logger::doLog(logger::kPerf, L"");
        logger::doLog(logger::kPerf, L"%s", L"");
        logger::doLog(6, L"level six");
        logger::doLog(0, L"level zero");
        logger::doLog(logger::kPerf, L"wide %s and %d", L"text 中文", 42);
        logger::doLog(logger::kError, L"failure");
        std::wstring longText(3000, L'x');
        logger::doLog(logger::kPerf, L"%s", longText.c_str());
    } else if (mode == L"count" && argc >= 5) {
        int n = _wtoi(argv[3]);
        for (int i = 0; i < n; ++i)
            logger::doLog(logger::kPerf, L"%s line %d", argv[4], i);
    } else if (mode == L"threads" && argc >= 5) {
        int threads = _wtoi(argv[3]);
        int lines = _wtoi(argv[4]);
        std::vector<utility::ThreadBase> workers(threads);
        for (int t = 0; t < threads; ++t) {
            workers[t].start([t, lines] {
                for (int i = 0; i < lines; ++i)
                    logger::doLog(logger::kPerf, L"thread %d line %d payload %s", t, i,
                                  L"abcdefghijklmnopqrstuvwxyz0123456789");
            });
        }
        for (auto& w : workers)
            w.stop(INFINITE);
    } else if (mode == L"quiet") {
        int idle = threadCount();
        logger::doLog(logger::kPerf, L"first");
        int waitedMs = 0;
        for (; threadCount() != idle && waitedMs < 10000; waitedMs += 100)
            Sleep(100);
        if (waitedMs < 100 || threadCount() != idle)
            return 3;
        logger::doLog(logger::kPerf, L"second");
    } else if (mode != L"none") {
        return 2;
    }
    utility::global::closeLog();
    return 0;
}
