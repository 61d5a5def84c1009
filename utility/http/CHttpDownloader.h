#pragma once

#include <string>

#include "utility/system/ScopedWin.h"
#include "utility/thread/CriticalSection.h"
#include "utility/thread/ThreadBase.h"

class Runable;

namespace utility {

class CHttpClient;

// Whole-resource downloads to memory or to a file, plus one worker thread on
// which the owner runs its download loop. The downloads block; stop, called
// from another thread, aborts the running transfer and any waitFor.
class CHttpDownloader {
public:
    class IHttpDownloadSink {
    public:
        virtual ~IHttpDownloadSink() = default;
        // received: body bytes so far; total: the announced size. Throttled:
        // at most about twice a second, the final value always.
        virtual void onProgress(int received, int total) = 0;
    };

    // Replies read into memory are bounded: web replies are small, and a
    // larger one is refused rather than filling memory.
    static const int kMaxMemoryReply = 4 * 1024 * 1024;

    CHttpDownloader();
    ~CHttpDownloader();
    CHttpDownloader(const CHttpDownloader&) = delete;
    CHttpDownloader& operator=(const CHttpDownloader&) = delete;

    // Takes ownership of work and runs it on the worker thread. Refused (work
    // released) while earlier work still runs: owners stop first.
    bool start(Runable* work);
    // Aborts the running transfer, makes waitFor answer false and ends the
    // worker thread with a bounded wait. Safe when idle; not from the work.
    void stop();
    // Sleeps ms on the calling thread: true when the time ran out, false when
    // stop was called (before or during the wait).
    bool waitFor(DWORD ms);
    // True while work given to start has not returned.
    bool running() const { return worker_.isRunning(); }

    bool download2mem(std::string& out, const std::wstring& url);
    // Writes to a temporary name beside path and moves it over path only when
    // the whole body has arrived; a failure leaves no partial file.
    bool download2file(const std::wstring& url, const std::wstring& path, IHttpDownloadSink* sink);

private:
    class MemorySink;
    class FileSink;

    // Runs the request with client registered for stop; false when stopped.
    bool run(CHttpClient& client, const std::wstring& url);

    ThreadBase worker_;
    ScopedHandle stopEvent_;
    CriticalSection lock_;
    CHttpClient* current_ = nullptr;  // guarded by lock_
};

}  // namespace utility
