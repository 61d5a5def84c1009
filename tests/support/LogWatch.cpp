/*
 * Cuts a stretch out of the program's own log by bracketing it between two marker lines.
 * Constructing a watch logs the begin marker; messages() logs an end marker, pumps window messages
 * until that marker can be read back from the file, and returns what lies between. has() and
 * hasPrefix() go through messages(), so a call to either logs a new end marker and rereads the
 * file.
 */
#include "tests/support/LogWatch.h"

#include <windows.h>

#include <algorithm>

#include "tests/support/TestSupport.h"
#include "utility/log/logger.h"
#include "utility/thread/global.h"

namespace test {

namespace {

const std::wstring& logPath() {
    static const std::wstring path = [] {
        std::wstring p = makeTempDir(L"systemlog") + L"\\test.log";
        utility::global::initLogFile(p);
        return p;
    }();
    return path;
}

std::wstring newMarker(const wchar_t* kind) {
    // The running number makes each marker's text unique, so one watch can't stop at another's
    // marker.
    static unsigned counter = 0;
    std::wstring marker = L"-- watch " + std::wstring(kind) + L" " + std::to_wstring(++counter);
    utility::logger::doLog(utility::logger::kPerf, L"%s", marker.c_str());
    return marker;
}

// The messages of the log file, each after its date, thread and level.
std::vector<std::wstring> allMessages() {
    std::string bytes = readFile(logPath());
    std::vector<std::wstring> out;
    if (bytes.size() < 2)
        return out;
    std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    size_t pos = 0;
    // Only lines closed by CRLF count, so a line still being written waits for the next read.
    for (size_t end; (end = text.find(L"\r\n", pos)) != std::wstring::npos; pos = end + 2) {
        std::wstring line = text.substr(pos, end - pos);
        size_t tab = 0;
        // Steps past three tabs: "a\tb\tc\tmsg" yields "msg". Later tabs stay in the message, and
        // a line with fewer than three is dropped.
        for (int i = 0; i < 3 && tab != std::wstring::npos; ++i) {
            tab = line.find(L'\t', tab);
            if (tab != std::wstring::npos)
                ++tab;
        }
        if (tab != std::wstring::npos)
            out.push_back(line.substr(tab));
    }
    return out;
}

}  // namespace

LogWatch::LogWatch() {
    // Must come before the marker, which would otherwise be logged before the log file is set.
    logPath();
    begin_ = newMarker(L"begin");
}

std::vector<std::wstring> LogWatch::messages() {
    std::wstring end = newMarker(L"end");
    std::vector<std::wstring> all;
    pumpUntil(
        [&] {
            all = allMessages();
            return std::find(all.begin(), all.end(), end) != all.end();
        },
        10000);
    std::vector<std::wstring> out;
    bool inside = false;
    for (const std::wstring& m : all) {
        if (m == end)
            break;
        if (inside)
            out.push_back(m);
        if (m == begin_)
            inside = true;
    }
    return out;
}

bool LogWatch::has(const std::wstring& message) {
    for (const std::wstring& m : messages())
        if (m == message)
            return true;
    return false;
}

bool LogWatch::hasPrefix(const std::wstring& prefix) {
    for (const std::wstring& m : messages())
        if (m.compare(0, prefix.size(), prefix) == 0)
            return true;
    return false;
}

}  // namespace test
