/*
 * Downloads a URL into a string or a file and runs work on a worker thread that can be told to
 * stop. Both download methods pair a CHttpClient with a sink that collects the body, then go
 * through run(), which publishes the client in current_ under lock_ so that stop() can abort it
 * from another thread. The stop event stays set until the next start(), so in between run()
 * refuses downloads and waitFor() returns at once.
 */
#include "utility/http/CHttpDownloader.h"

#include "utility/http/CHttpClient.h"
#include "utility/http/IHttpClientSink.h"
#include "utility/http/ProgressThrottle.h"
#include "utility/log/logger.h"
#include "utility/system/ufile.h"
#include "utility/thread/Runable.h"

namespace utility {

namespace {
const DWORD kStopWaitMs = 2000;
const wchar_t kHeaders[] = L"Content-Type: application/x-www-form-urlencoded";
const wchar_t kTempSuffix[] = L".download";

// An empty body or a length left at -1 is refused even with status 200, so both sinks can rely on
// a positive total.
bool acceptable(int contentLength, int statusCode) {
    return statusCode >= 200 && statusCode <= 299 && contentLength > 0;
}
}  // namespace

class CHttpDownloader::MemorySink : public IHttpClientSink {
public:
    explicit MemorySink(std::string& out) : out_(out) {}
    void onError(int code, int systemError) override {
        logger::doLog(logger::kError, L"download to memory failed: code %d, err = %d", code, systemError);
    }
    bool onResponse(int contentLength, int statusCode) override {
        if (!acceptable(contentLength, statusCode))
            return false;
        if (contentLength > kMaxMemoryReply) {
            logger::doLog(logger::kError, L"reply of %d bytes is too large for memory, refused", contentLength);
            return false;
        }
        // Reached only for an accepted reply: a refused one leaves the caller's string as it was.
        // A transfer that breaks later leaves partial data in it, so callers must heed the result.
        out_.clear();
        out_.reserve(static_cast<size_t>(contentLength));
        return true;
    }
    bool onData(const char* data, int size) override {
        out_.append(data, static_cast<size_t>(size));
        return true;
    }
    void onComplete() override { complete_ = true; }
    bool complete() const { return complete_; }

private:
    std::string& out_;
    bool complete_ = false;
};

class CHttpDownloader::FileSink : public IHttpClientSink {
public:
    FileSink(const std::wstring& path, IHttpDownloadSink* progress) : path_(path), progress_(progress) {}
    void onError(int code, int systemError) override {
        logger::doLog(logger::kError, L"download to %s failed: code %d, err = %d", path_.c_str(), code, systemError);
    }
    bool onResponse(int contentLength, int statusCode) override {
        if (!acceptable(contentLength, statusCode))
            return false;
        // Created only once the reply is accepted, so an error status leaves no file behind.
        // CREATE_ALWAYS empties a leftover from an earlier run.
        file_.reset(CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file_) {
            logger::doLog(logger::kError, L"cannot create %s: lasterror %d", path_.c_str(), static_cast<int>(GetLastError()));
            return false;
        }
        total_ = contentLength;
        return true;
    }
    bool onData(const char* data, int size) override {
        // Cannot overflow: CHttpClient cuts the body at the announced length, itself an int.
        // Progress counts bytes received, so it is reported even when the write below fails.
        received_ += size;
        if (progress_ && throttle_.update(received_, total_))
            progress_->onProgress(received_, total_);
        DWORD written = 0;
        if (!WriteFile(file_.get(), data, static_cast<DWORD>(size), &written, nullptr) ||
            written != static_cast<DWORD>(size)) {
            logger::doLog(logger::kError, L"cannot write %s: lasterror %d", path_.c_str(), static_cast<int>(GetLastError()));
            return false;
        }
        return true;
    }
    void onComplete() override { complete_ = true; }
    bool complete() const { return complete_; }
    // Must run before the file is moved or removed, since it was opened without sharing. It also
    // passes on a last progress report if the throttle still has one.
    void close() {
        file_.reset();
        int received = 0, total = 0;
        if (progress_ && throttle_.flush(received, total))
            progress_->onProgress(received, total);
    }

private:
    std::wstring path_;
    IHttpDownloadSink* progress_;
    ScopedHandle file_;
    ProgressThrottle throttle_;
    int total_ = 0;
    int received_ = 0;
    bool complete_ = false;
};

// Manual reset: one stop() must be seen by each later wait, whereas an auto-reset event would be
// used up by the first.
CHttpDownloader::CHttpDownloader() : stopEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

CHttpDownloader::~CHttpDownloader() {
    stop();
}

// Refused work is released here, so the caller must not release it again.
bool CHttpDownloader::start(Runable* work) {
    if (worker_.isRunning()) {
        logger::doLog(logger::kError, L"downloader busy, work refused");
        work->release();
        return false;
    }
    worker_.stop(0);  // the previous thread has returned; only reap it
    // Must precede the start, or the new work would still see the previous stop and run() would
    // refuse its downloads.
    ResetEvent(stopEvent_.get());
    return worker_.start(work);
}

void CHttpDownloader::stop() {
    // Set before lock_ is taken, while run() tests the event under that lock before publishing its
    // client. Either the client is found here and aborted, or run() sees the event and never
    // sends.
    SetEvent(stopEvent_.get());
    {
        ScopedLock hold(lock_);
        if (current_)
            current_->endRequest();
    }
    // Called with lock_ free again: the worker needs it in run() to clear current_ before it can
    // finish.
    worker_.shutdown();
    worker_.stop(kStopWaitMs);
}

// An interruptible pause: true when the full time passed, false as soon as a stop is requested.
bool CHttpDownloader::waitFor(DWORD ms) {
    return WaitForSingleObject(stopEvent_.get(), ms) == WAIT_TIMEOUT;
}

bool CHttpDownloader::run(CHttpClient& client, const std::wstring& url) {
    {
        ScopedLock hold(lock_);
        if (WaitForSingleObject(stopEvent_.get(), 0) == WAIT_OBJECT_0)
            return false;
        current_ = &client;
    }
    bool ok = client.sendRequest();
    {
        // Cleared under the lock before the caller's client goes out of scope; otherwise stop()
        // could call endRequest() on a destroyed object.
        ScopedLock hold(lock_);
        current_ = nullptr;
    }
    if (!ok)
        logger::doLog(logger::kError, L"download of %s failed", url.c_str());
    return ok;
}

bool CHttpDownloader::download2mem(std::string& out, const std::wstring& url) {
    MemorySink sink(out);
    CHttpClient client;
    if (!client.initRequest(url, kHeaders, &sink))
        return false;
    return run(client, url) && sink.complete();
}

bool CHttpDownloader::download2file(const std::wstring& url, const std::wstring& path, IHttpDownloadSink* sink) {
    // The body goes to a neighbour file first, a.zip.download for a.zip, so the final name never
    // shows a half-finished download and an existing file survives a failed one.
    std::wstring temp = path + kTempSuffix;
    FileSink fileSink(temp, sink);
    CHttpClient client;
    // Returning here needs no cleanup, as the temporary file is created only when a reply arrives.
    if (!client.initRequest(url, kHeaders, &fileSink))
        return false;
    // Not flushed to the disk before the move: what was written survives a
    // crash of the program, and forcing it out costs about as long again as a
    // fast download; a program torn by a system failure fails the signature
    // check every downloaded program passes before it runs.
    bool ok = run(client, url) && fileSink.complete();
    fileSink.close();
    if (ok && !ufile::moveFile(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
        logger::doLog(logger::kError, L"cannot move %s to %s: lasterror %d", temp.c_str(), path.c_str(),
                      static_cast<int>(GetLastError()));
        ok = false;
    }
    if (!ok)
        ufile::removeFile(temp);
    return ok;
}

}  // namespace utility
