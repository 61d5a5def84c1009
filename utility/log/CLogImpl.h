#pragma once

#include <windows.h>

#include <deque>
#include <string>

#include "utility/system/ScopedWin.h"
#include "utility/thread/CriticalSection.h"
#include "utility/thread/ThreadBase.h"

namespace utility {

// The process's logger: callers queue finished lines, one writer thread
// appends them to the UTF-16LE log file.
class CLogImpl {
public:
    static const DWORD kTruncateSize = 2097152;

    CLogImpl() = default;
    CLogImpl(const CLogImpl&) = delete;
    CLogImpl& operator=(const CLogImpl&) = delete;

    void start();
    void setPath(const std::wstring& path);
    void log(int level, const wchar_t* text);

    // Writes what is queued and ends the writer, waiting at most a bound.
    void close();

private:
    void writeLoop();
    bool openFile();
    bool hasQueuedLines();
    void drainQueue();
    static void writeBytes(HANDLE file, const void* data, DWORD size);

    ThreadBase writer_;
    CriticalSection queueLock_;
    std::deque<std::wstring> queue_;
    std::wstring path_;  // guarded by queueLock_
    ScopedHandle file_;       // writer thread only
    ScopedHandle fileMutex_;  // writer thread only
};

}  // namespace utility
