#pragma once

// The crash folder's contents: reports (a minidump and a log excerpt sharing
// one name), the kept number of them and the time of the last crash.

#include <windows.h>

#include <string>

namespace crashreport {

// Copies the last `lines` lines of the program's UTF-16LE log into `copy`
// (UTF-16LE with a byte-order mark).
bool copyLogTail(const std::wstring& log, const std::wstring& copy, size_t lines);

// Deletes the reports in dir older than 30 days and all but the `keep` newest.
void pruneReports(const std::wstring& dir, ULONGLONG now, size_t keep);

// The time the handling of the last crash ended (the program was restarted
// then, if at all) is kept in dir. Whether `now` is less than a minute after it:
bool withinAMinuteOfLastCrash(const std::wstring& dir, ULONGLONG now);
void noteCrashHandled(const std::wstring& dir, ULONGLONG now);

// The system time as a FILETIME's count of 100 ns.
ULONGLONG systemTimeNow();

}  // namespace crashreport
