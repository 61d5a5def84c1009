#pragma once

#include <deque>
#include <string>

#include "utility/http/CHttpClient.h"
#include "utility/http/IHttpClientSink.h"
#include "utility/system/ScopedWin.h"
#include "utility/thread/CriticalSection.h"
#include "utility/thread/Task.h"
#include "utility/thread/ThreadBase.h"
#include "utility/thread/Timer.h"

// The statistics service: keeps the machine identity every web request
// carries, tells the API server every report interval that the assistant runs,
// and reports game downloads started from the game center to the feed server.
// One object for the process; the application starts it at start-up and stops
// it at exit, both on the main thread. Failures only reach the log.
//
// No thread waits for the next report: the main thread's timer starts a
// worker for each online report, and a download-report worker runs while the
// queue holds records. Idle, the service costs no thread (about 1 MiB each
// under Wine).
class ZPStatics : public utility::IHttpClientSink {
public:
    static ZPStatics& instance();

    ZPStatics();
    ~ZPStatics() override;
    ZPStatics(const ZPStatics&) = delete;
    ZPStatics& operator=(const ZPStatics&) = delete;

    // Starts a worker that establishes the machine identity, and the timer
    // of the first online report; the download-report worker starts with the
    // first download queued (before start, at start).
    void start();
    // Ends running requests and stops both workers, each within 2000 ms.
    void stop();

    // The machine identity; waits up to 3000 ms for it and answers an empty
    // string when it is not known by then (or the service never started).
    // Any thread.
    std::wstring machineId();

    // Queues a download report for the game; sent by the download-report
    // worker, once, whether it succeeds or not. Any thread.
    void reportDownload(const std::wstring& gameId);

    // The online report's reply, on the online-report worker.
    void onError(int code, int systemError) override;
    bool onResponse(int contentLength, int statusCode) override;
    bool onData(const char* data, int size) override;
    void onComplete() override;

private:
    struct Record {
        std::wstring kind;
        std::wstring value;
    };

    void establishIdentity();
    // Main thread: the timer is due.
    void startOnlineReport();
    void onlineReport();
    bool isReporting();
    // Main thread: the next online report is due delayMs from now.
    void scheduleOnlineReport(DWORD delayMs);
    void sendOnlineReport();
    void downloadReportLoop();
    void sendDownloadReport(const std::wstring& gameId);
    // Under queueLock_.
    void startReportWorker();

    utility::CHttpClient onlineClient_;
    std::string reply_;

    std::wstring identity_;
    // Manual reset; signalled once identity_ is written and from then on
    // never changes.
    utility::ScopedHandle identityReady_;

    utility::CriticalSection queueLock_;
    std::deque<Record> queue_;
    // Between start and stop; under queueLock_.
    bool reporting_ = false;
    // A download-report worker is taking records; under queueLock_.
    bool draining_ = false;
    utility::CHttpClient reportClient_;

    // Main thread only.
    utility::Timer onlineTimer_;
    utility::Task onlineTask_;

    // Last, so they are stopped before what they use goes away.
    utility::ThreadBase onlineWorker_;
    utility::ThreadBase reportWorker_;
};
