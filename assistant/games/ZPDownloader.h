#pragma once

#include <string>

#include "utility/http/CHttpClient.h"
#include "utility/http/IHttpClientSink.h"
#include "utility/system/ScopedHandle.h"
#include "utility/thread/CriticalSection.h"

namespace utility {
class ThreadBase;
}

// Downloads one game package into path + ".tmp" on a worker thread of its
// own, resumes from the bytes already there (also after a restart) and moves
// the partial file to its final name once the whole body has arrived.
class ZPDownloader : public utility::IHttpClientSink {
public:
    class IHttpDownloadSink {
    public:
        virtual ~IHttpDownloadSink() = default;
        // Worker thread, before the chunk is written: received = bytes in the
        // file after it, total = the expected final size.
        virtual bool onProgress(const char* data, int size, int received, int total) = 0;
        // The file is complete under its final name.
        virtual void onFinished(std::wstring path) = 0;
    };

    explicit ZPDownloader(IHttpDownloadSink* sink);
    ~ZPDownloader() override;
    ZPDownloader(const ZPDownloader&) = delete;
    ZPDownloader& operator=(const ZPDownloader&) = delete;

    void download(const std::wstring& url, const std::wstring& path);
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    // True while a transfer's worker thread runs (main thread).
    bool isTransferring() const;

    void onError(int code, int systemError) override;
    bool onResponse(int contentLength, int statusCode) override;
    bool onData(const char* data, int size) override;
    void onComplete() override;

    // The size the owner expects the complete file to have; 0 = unknown.
    // Written by the owner before a transfer starts.
    int expectedSize = 0;

private:
    void startTransfer(bool fromDownload, const std::wstring& url, const std::wstring& path);
    void transfer();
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
    IHttpDownloadSink* sink_;
    utility::ScopedHandle file_;  // the partial file, guarded by lock_
    std::wstring path_;
    int writePos_ = 0;
    int contentLength_ = 0;
    int startOffset_ = 0;
    int status_ = 0;  // of the last reply, worker thread only
    utility::CriticalSection lock_;
    std::wstring url_;
    bool paused_ = false;
};
