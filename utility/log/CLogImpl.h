#pragma once

#include <windows.h>

#include <atomic>
#include <deque>
#include <string>

#include "utility/system/ScopedWin.h"
#include "utility/thread/CriticalSection.h"
#include "utility/thread/WorkQueue.h"

namespace utility {

// The process's logger: callers queue finished lines, one writer thread
// appends them to the UTF-16LE log file. The writer runs while lines come:
// it starts with a line and ends after a quiet second, so an idle program
// keeps no thread for its log (about 1 MiB each under Wine).
class CLogImpl {
public:
    static const DWORD kTruncateSize = 2097152;
    static const DWORD kQuietMs = 1000;

    CLogImpl();
    CLogImpl(const CLogImpl&) = delete;
    CLogImpl& operator=(const CLogImpl&) = delete;

    void setPath(const std::wstring& path);
    void log(int level, const wchar_t* text);

    // Writes what is queued and ends the writer, waiting at most a bound.
    // Lines logged afterwards stay queued.
    void close();

private:
    typedef std::deque<std::wstring> Lines;

    void writeLoop();
    bool openFile();
    void writeLines(Lines& lines);
    static void writeBytes(HANDLE file, const void* data, DWORD size);

    WorkQueue<std::wstring> queue_{L"log writer", [this] { writeLoop(); }};
    // Auto-reset: set for each line queued while the writer runs, and by close.
    ScopedHandle lineQueued_;
    std::atomic<bool> closing_{false};
    CriticalSection pathLock_;
    std::wstring path_;       // guarded by pathLock_
    ScopedHandle file_;       // writer thread only
    ScopedHandle fileMutex_;  // writer thread only
};

}  // namespace utility
