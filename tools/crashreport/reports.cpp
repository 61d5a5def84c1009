/*
 * Copies the end of a log beside a minidump, deletes old reports and remembers when the last crash
 * was dealt with. The clock is read in systemTimeNow alone; the other functions take `now` as an
 * argument, in the same 100 ns ticks that file times use, so ages are plain subtractions.
 * noteCrashHandled and withinAMinuteOfLastCrash share one small file holding a raw tick count, and
 * the first has to have run before the second can answer true.
 */
#include "tools/crashreport/reports.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "utility/log/logger.h"
#include "utility/system/ScopedWin.h"

namespace crashreport {

namespace {

using utility::logger;
using utility::ScopedHandle;

// One second is 10,000,000 ticks, so a minute is 600,000,000.
const ULONGLONG kMinute = 60ULL * 10000000ULL;
const ULONGLONG kMaxAge = 30ULL * 24 * 60 * kMinute;
// Lines of the log are at most about 2,100 characters; the tail read covers
// the lines asked for in all but absurd logs.
const LONGLONG kMaxTailBytes = 1024 * 1024;
// Having no extension, this name fails isReportFile, so pruneReports leaves the file alone.
const wchar_t kLastCrashFile[] = L"\\lastcrash";

ULONGLONG toTicks(const FILETIME& time) {
    // The cast comes before the shift because shifting a 32-bit value by 32 is undefined. High 1
    // and low 5 give 4294967301.
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

bool isReportFile(const std::wstring& name) {
    const size_t dot = name.rfind(L'.');
    return dot != std::wstring::npos && (name.compare(dot, std::wstring::npos, L".dmp") == 0 ||
                                         name.compare(dot, std::wstring::npos, L".log") == 0);
}

}  // namespace

ULONGLONG systemTimeNow() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return toTicks(now);
}

bool copyLogTail(const std::wstring& log, const std::wstring& copy, size_t lines) {
    // The logger keeps the file open for writing and shares it.
    ScopedHandle in(CreateFileW(log.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER size = {};
    if (!in || !GetFileSizeEx(in.get(), &size)) {
        logger::doLog(logger::kError, L"crash report: no log %s, error = %d", log.c_str(), GetLastError());
        return false;
    }
    // Past the byte-order mark and on a character boundary.
    LONGLONG start = std::max<LONGLONG>(2, size.QuadPart - kMaxTailBytes);
    // An odd start is rounded up, since each character takes two bytes: a log of 1,048,581 bytes
    // gives 5, then 6.
    start += start & 1;
    std::wstring text(static_cast<size_t>(std::max<LONGLONG>(0, size.QuadPart - start) / 2), L'\0');
    LARGE_INTEGER offset;
    offset.QuadPart = start;
    DWORD read = 0;
    if (!SetFilePointerEx(in.get(), offset, nullptr, FILE_BEGIN) ||
        !ReadFile(in.get(), &text[0], static_cast<DWORD>(text.size() * 2), &read, nullptr)) {
        logger::doLog(logger::kError, L"crash report: reading %s failed, error = %d", log.c_str(), GetLastError());
        return false;
    }
    // The file can change between the size query and the read, so the count of bytes really read
    // decides the length.
    text.resize(read / 2);

    // Walk back over `lines` line ends, not counting the last line's own.
    size_t begin = 0;
    size_t found = 0;
    // With two lines wanted from "a\nb\nc\n", the line end at 5 is passed over, those at 3 and 1
    // are counted, and begin becomes 2, leaving "b\nc\n".
    for (size_t i = text.size(); i-- > 0;) {
        if (text[i] == L'\n' && i + 1 != text.size() && ++found == lines) {
            begin = i + 1;
            break;
        }
    }
    // A read that starts inside the file starts inside a line: drop that part.
    if (found < lines && start > 2)
        begin = text.find(L'\n') + 1;

    ScopedHandle out(CreateFileW(copy.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    std::wstring tail = L"\xFEFF" + text.substr(begin);
    DWORD written = 0;
    if (!out || !WriteFile(out.get(), tail.data(), static_cast<DWORD>(tail.size() * 2), &written, nullptr)) {
        logger::doLog(logger::kError, L"crash report: writing %s failed, error = %d", copy.c_str(), GetLastError());
        return false;
    }
    return true;
}

void pruneReports(const std::wstring& dir, ULONGLONG now, size_t keep) {
    // A report's time is that of its newest file.
    std::map<std::wstring, ULONGLONG> reports;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring name = data.cFileName;
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !isReportFile(name))
            continue;
        // Both files of a report map to one key, "x.dmp" and "x.log" to "x". A new key starts at
        // 0, so the first file's time wins the max.
        ULONGLONG& time = reports[name.substr(0, name.rfind(L'.'))];
        time = std::max(time, toTicks(data.ftLastWriteTime));
    } while (FindNextFileW(find, &data));
    FindClose(find);

    std::vector<std::pair<ULONGLONG, std::wstring>> newestFirst;
    for (const auto& report : reports)
        newestFirst.emplace_back(report.second, report.first);
    // Sorting through reverse iterators puts the largest time first; equal times fall back to the
    // name, also descending.
    std::sort(newestFirst.rbegin(), newestFirst.rend());
    for (size_t i = 0; i < newestFirst.size(); ++i) {
        const ULONGLONG time = newestFirst[i].first;
        // Both limits must hold for a report to stay. Testing time >= now first keeps the unsigned
        // subtraction from wrapping for a file dated in the future.
        if (i < keep && (time >= now || now - time <= kMaxAge))
            continue;
        for (const wchar_t* extension : {L".dmp", L".log"}) {
            const std::wstring path = dir + L"\\" + newestFirst[i].second + extension;
            if (!DeleteFileW(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
                logger::doLog(logger::kError, L"crash report: deleting %s failed, error = %d", path.c_str(),
                              GetLastError());
        }
    }
}

bool withinAMinuteOfLastCrash(const std::wstring& dir, ULONGLONG now) {
    ULONGLONG previous = 0;
    DWORD n = 0;
    ScopedHandle in(CreateFileW((dir + kLastCrashFile).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                0, nullptr));
    // A missing or short file counts as no earlier crash.
    if (!in || !ReadFile(in.get(), &previous, sizeof(previous), &n, nullptr) || n != sizeof(previous))
        return false;
    // If the clock was set back, now is below previous and the answer is false instead of a
    // wrapped difference. Exactly 600,000,000 ticks is already too late.
    return now >= previous && now - previous < kMinute;
}

void noteCrashHandled(const std::wstring& dir, ULONGLONG now) {
    const std::wstring path = dir + kLastCrashFile;
    DWORD n = 0;
    // CREATE_ALWAYS empties the file first, so it holds just the latest time.
    ScopedHandle out(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!out || !WriteFile(out.get(), &now, sizeof(now), &n, nullptr))
        logger::doLog(logger::kError, L"crash report: writing %s failed, error = %d", path.c_str(), GetLastError());
}

}  // namespace crashreport
