#include "utility/log/CLogImpl.h"

#include <stdio.h>
#include <iterator>
#include <wctype.h>

#include "utility/log/logger.h"
#include "utility/system/ufile.h"

namespace utility {

namespace {

// Indexed by logger::Level - 1.
const wchar_t* const kLevelTags[] = {
    L"[Verbose]", L"[Info   ]", L"[Warning]", L"[Error  ]", L"[Perf   ]",
};

const DWORD kCloseWaitMs = 2000;

// One name per log file, whatever the spelling of its path.
std::wstring mutexNameFor(const std::wstring& path) {
    unsigned hash = 2166136261u;
    for (wchar_t c : path) {
        hash ^= static_cast<unsigned>(towlower(c == L'/' ? L'\\' : c));
        hash *= 16777619u;
    }
    wchar_t name[64];
    _snwprintf(name, 64, L"Local\\zputility-log-%08x", hash);
    name[63] = L'\0';
    return name;
}

class FileMutexLock {
public:
    explicit FileMutexLock(HANDLE mutex) : mutex_(mutex) {
        if (mutex_)
            WaitForSingleObject(mutex_, INFINITE);  // abandoned by a dead writer: ours now
    }
    ~FileMutexLock() {
        if (mutex_)
            ReleaseMutex(mutex_);
    }
    FileMutexLock(const FileMutexLock&) = delete;
    FileMutexLock& operator=(const FileMutexLock&) = delete;

private:
    HANDLE mutex_;
};

}  // namespace

CLogImpl::CLogImpl() : lineQueued_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

void CLogImpl::setPath(const std::wstring& path) {
    ScopedLock lock(pathLock_);
    path_ = path;
}

void CLogImpl::log(int level, const wchar_t* text) {
    if (level < logger::kVerbose || level > logger::kPerf)
        return;

    SYSTEMTIME t;
    GetLocalTime(&t);
    wchar_t prefix[64];
    _snwprintf(prefix, 64, L"%4d-%02d-%02d %02d:%02d:%02d.%03d\t%04d\t%s\t", t.wYear, t.wMonth,
               t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds,
               static_cast<int>(GetCurrentThreadId()), kLevelTags[level - logger::kVerbose]);
    prefix[63] = L'\0';
    std::wstring line(prefix);
    line += text;

    // After close the line stays queued: no writer starts while the program ends.
    auto added = queue_.add([&](Lines& lines) {
        lines.push_back(std::move(line));
        return !closing_;
    });
    if (added == WorkQueue<std::wstring>::kQueued)
        SetEvent(lineQueued_.get());
}

void CLogImpl::close() {
    closing_ = true;
    SetEvent(lineQueued_.get());
    queue_.stop(kCloseWaitMs);
}

void CLogImpl::writeLoop() {
    Lines lines;
    while (queue_.next([&](Lines& queued) {
        lines.swap(queued);
        return !lines.empty();
    })) {
        if (!file_ && !openFile()) {
            // The lines wait for the next one, which starts a new attempt.
            queue_.next([&](Lines& queued) {
                queued.insert(queued.begin(), std::make_move_iterator(lines.begin()),
                              std::make_move_iterator(lines.end()));
                return false;
            });
            return;
        }
        writeLines(lines);
        lines.clear();
        // Lines come in bursts: wait for the next one a while rather than
        // start a thread for each.
        if (!closing_)
            WaitForSingleObject(lineQueued_.get(), kQuietMs);
    }
    // The program is ending: whatever is still queued belongs to its last
    // moments and is the most valuable part of the log.
    if (closing_) {
        queue_.edit([&](Lines& queued) { lines.swap(queued); });
        if (!lines.empty() && (file_ || openFile()))
            writeLines(lines);
    }
}

bool CLogImpl::openFile() {
    std::wstring path;
    {
        ScopedLock lock(pathLock_);
        path = path_;
    }
    if (path.empty())
        return false;

    // A second process may write the same log (a duplicate instance, a
    // relaunch): every write happens under a mutex named after the file, at
    // the file's current end, so neither overwrites the other's lines.
    fileMutex_.reset(CreateMutexW(nullptr, FALSE, mutexNameFor(path).c_str()));
    FileMutexLock lock(fileMutex_.get());

    static const unsigned char kBom[] = {0xFF, 0xFE};
    static const wchar_t kSeparator[] = L"\r\n\r\n\r\n";
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    ScopedHandle setup(CreateFileW(path.c_str(), GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!setup) {
        std::wstring dir = path;
        if (!dir.empty() && (dir.back() == L'\\' || dir.back() == L'/'))
            dir.pop_back();
        size_t slash = dir.find_last_of(L"\\/");
        if (slash != std::wstring::npos)
            ufile::makeDir(dir.substr(0, slash));
        setup.reset(CreateFileW(path.c_str(), GENERIC_WRITE, share, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!setup)
            return false;
        writeBytes(setup.get(), kBom, sizeof(kBom));
    } else {
        DWORD size = GetFileSize(setup.get(), nullptr);
        if (size == 0) {
            writeBytes(setup.get(), kBom, sizeof(kBom));
        } else if (size >= kTruncateSize) {
            SetFilePointer(setup.get(), 0, nullptr, FILE_BEGIN);
            SetEndOfFile(setup.get());
            writeBytes(setup.get(), kBom, sizeof(kBom));
        } else {
            SetFilePointer(setup.get(), 0, nullptr, FILE_END);
            writeBytes(setup.get(), kSeparator, 12);
        }
    }
    file_ = std::move(setup);
    return true;
}

void CLogImpl::writeLines(Lines& lines) {
    FileMutexLock lock(fileMutex_.get());
    SetFilePointer(file_.get(), 0, nullptr, FILE_END);
    for (std::wstring& line : lines) {
        line += L"\r\n";
        writeBytes(file_.get(), line.data(), static_cast<DWORD>(line.size() * sizeof(wchar_t)));
    }
}

void CLogImpl::writeBytes(HANDLE file, const void* data, DWORD size) {
    DWORD written = 0;
    WriteFile(file, data, size, &written, nullptr);
}

}  // namespace utility
