#pragma once

#include <atomic>
#include <string>

#include "utility/http/CHttpClient.h"
#include "utility/http/IHttpClientSink.h"
#include "utility/http/ProgressThrottle.h"
#include "utility/system/ScopedWin.h"
#include "utility/thread/CriticalSection.h"

namespace utility {
class ThreadBase;
}

// Downloads one game package into path + ".tmp" on a worker thread of its
// own, resumes from the bytes already there (also after a restart) and moves
// the partial file to its final name once the whole body has arrived.
class ZPDownloader : public utility::IHttpClientSink {
public:
    // The owner's callbacks, all on the downloader's worker thread. A
    // transfer ends with onFinished or onFailed, or with neither when the
    // owner ended it (pause, a new download or resume, destruction).
    class IGameDownloadSink {
    public:
        virtual ~IGameDownloadSink() = default;
        // received = bytes in the file, total = the expected final size.
        // Throttled: at most about twice a second, the last value always.
        virtual void onProgress(int received, int total) = 0;
        // The file is complete under its final name.
        virtual void onFinished(std::wstring path) = 0;
        // The transfer failed; the partial file is kept and the downloader
        // is paused, so resume continues it.
        virtual void onFailed() = 0;
    };

    explicit ZPDownloader(IGameDownloadSink* sink);
    ~ZPDownloader() override;
    ZPDownloader(const ZPDownloader&) = delete;
    ZPDownloader& operator=(const ZPDownloader&) = delete;

    void download(const std::wstring& url, const std::wstring& path);
    void pause();
    void resume();
    bool isPaused() const { return paused_; }

    void onError(int code, int systemError) override;
    bool onResponse(int contentLength, int statusCode) override;
    bool onData(const char* data, int size) override;
    void onComplete() override;

    // The size the owner expects the complete file to have; 0 = unknown.
    // Written by the owner before a transfer starts.
    int expectedSize = 0;

private:
    void startTransfer(bool fromDownload, const std::wstring& url, const std::wstring& path);
    void stopWorker();
    void transfer();
    void run();
    void reportHeldProgress();
    void request();
    // The partial file reaches or passes the server's size total: a whole
    // file is finished (true), a larger one restarts from 0 (false).
    bool settle(int total);
    void finish();
    int probeTotalSize();
    void closeFile();
    std::wstring partialPath() const { return path_ + L".tmp"; }

    utility::CHttpClient client_;
    utility::ThreadBase* worker_ = nullptr;
    IGameDownloadSink* sink_;
    utility::ScopedHandle file_;  // the partial file, guarded by lock_
    std::wstring path_;
    int writePos_ = 0;
    int contentLength_ = 0;
    int startOffset_ = 0;
    int status_ = 0;  // of the last reply, worker thread only
    utility::CriticalSection lock_;
    std::wstring url_;
    std::atomic<bool> paused_{false};
    // Worker thread only.
    bool finished_ = false;
    utility::ProgressThrottle throttle_;
};
