#include "assistant/games/ZPDownloader.h"

#include <windows.h>

#include "utility/log/logger.h"
#include "utility/system/ufile.h"
#include "utility/thread/Runable.h"
#include "utility/thread/ThreadBase.h"

using utility::logger;

namespace {
const DWORD kStopWaitMs = 2000;
const wchar_t kFormHeader[] = L"Content-Type: application/x-www-form-urlencoded";
const int kPartialContent = 206;
const int kRangeNotSatisfiable = 416;
}  // namespace

ZPDownloader::ZPDownloader(IGameDownloadSink* sink) : sink_(sink) {}

ZPDownloader::~ZPDownloader() {
    stopWorker();
    utility::ScopedLock hold(lock_);
    closeFile();
}

// The shutdown flag goes first: a transfer ended by its owner reports nothing.
void ZPDownloader::stopWorker() {
    if (worker_)
        worker_->shutdown();
    client_.endRequest();
    if (worker_) {
        worker_->stop(kStopWaitMs);
        delete worker_;
        worker_ = nullptr;
    }
}

void ZPDownloader::download(const std::wstring& url, const std::wstring& path) {
    startTransfer(true, url, path);
}

void ZPDownloader::resume() {
    startTransfer(false, url_, path_);
}

void ZPDownloader::startTransfer(bool fromDownload, const std::wstring& url, const std::wstring& path) {
    stopWorker();
    if (fromDownload) {
        url_ = url;
        path_ = path;
    }
    paused_ = false;
    worker_ = new utility::ThreadBase();
    worker_->start(newRunable(this, &ZPDownloader::transfer));
}

void ZPDownloader::pause() {
    paused_ = true;
    utility::ScopedLock hold(lock_);
    closeFile();
    client_.endRequest();
}

// Closing hands every written byte to the system, which is all a resume
// needs; forcing them onto the disk would cost about as long again as a fast
// download.
void ZPDownloader::closeFile() {
    file_.reset();
}

int ZPDownloader::probeTotalSize() {
    utility::CHttpClient probe;
    if (!probe.initRequest(url_, std::wstring(kFormHeader) + L"\r\n", nullptr)) {
        logger::doLog(logger::kPerf, L"getTotalSize is 0");
        return 0;
    }
    int total = probe.getTotalSize();
    logger::doLog(logger::kPerf, L"getTotalSize is %d", total);
    probe.endRequest();
    return total;
}

void ZPDownloader::transfer() {
    finished_ = false;
    throttle_ = utility::ProgressThrottle();
    run();
    if (worker_->isShutdown())
        return;
    // Paused or failed: the owner learns the bytes now on disk, and a failure.
    // A failed transfer counts as paused, as its owner shows it, so that the
    // user's resume continues from the kept bytes instead of being taken for
    // a pause of a transfer that no longer runs.
    reportHeldProgress();
    if (!finished_ && !paused_) {
        paused_ = true;
        sink_->onFailed();
    }
}

void ZPDownloader::reportHeldProgress() {
    int received = 0, total = 0;
    if (throttle_.flush(received, total))
        sink_->onProgress(received, total);
}

void ZPDownloader::run() {
    unsigned long long size = 0;
    // Sizes are 32-bit by design: the low half of the file size is used.
    startOffset_ = utility::ufile::getFileSize(partialPath(), size) ? static_cast<int>(size & 0xFFFFFFFFu) : 0;
    if (startOffset_ < 0)
        startOffset_ = 0;
    if (startOffset_ != 0 && expectedSize != 0) {
        int total = probeTotalSize();
        if (total != expectedSize) {
            logger::doLog(logger::kPerf, L"check total Size is not. restart");
            startOffset_ = 0;
        } else if (startOffset_ >= total && settle(total)) {
            return;
        }
    }
    status_ = 0;
    request();
    // A range from the end of the server's file on is refused (416): the
    // partial file is already whole (the program ended, or the final move
    // failed, after the last write) or larger than the file.
    if (status_ == kRangeNotSatisfiable && startOffset_ > 0) {
        int total = probeTotalSize();
        if (total <= 0 || startOffset_ < total) {
            logger::doLog(logger::kError, L"downloader error range from %d refused, server size %d", startOffset_, total);
            return;
        }
        if (!settle(total))
            request();
    }
}

bool ZPDownloader::settle(int total) {
    if (startOffset_ == total) {
        logger::doLog(logger::kPerf, L"partial file already holds all %d bytes", total);
        finish();
        return true;
    }
    logger::doLog(logger::kPerf, L"partial file of %d bytes is larger than the server's %d, restart", startOffset_, total);
    startOffset_ = 0;
    return false;
}

void ZPDownloader::request() {
    std::wstring headers = std::wstring(kFormHeader) + L"\r\nRange:bytes=" + std::to_wstring(startOffset_) + L"-";
    logger::doLog(logger::kPerf, L"download file url : %s , start: %d", url_.c_str(), startOffset_);
    if (client_.initRequest(url_, headers, this))
        client_.sendRequest();
}

bool ZPDownloader::onResponse(int contentLength, int statusCode) {
    utility::ScopedLock hold(lock_);
    // A pause that came before the request went out had no handle to close:
    // the reply is left unread, and the transfer ends as paused.
    if (paused_)
        return false;
    status_ = statusCode;
    if (statusCode < 200 || statusCode > 299 || contentLength <= 0)
        return false;
    // A server that ignores the range sends the whole file: start over
    // instead of appending it after the partial bytes.
    if (startOffset_ > 0 && statusCode != kPartialContent) {
        logger::doLog(logger::kPerf, L"server ignored the range from %d, restart", startOffset_);
        startOffset_ = 0;
    }
    if (static_cast<long long>(startOffset_) + contentLength > 0x7FFFFFFF) {
        logger::doLog(logger::kError, L"downloader error total size beyond 2 GB");
        return false;
    }
    contentLength_ = contentLength;

    // From offset 0 the partial file is emptied, so no stale bytes of an
    // earlier, longer attempt remain behind the new body.
    DWORD disposition = startOffset_ > 0 ? OPEN_ALWAYS : CREATE_ALWAYS;
    file_.reset(CreateFileW(partialPath().c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file_) {
        logger::doLog(logger::kError, L"downloader error open file error: lasterror %d", static_cast<int>(GetLastError()));
        return false;
    }
    if (startOffset_ > 0 && SetFilePointer(file_.get(), 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER) {
        logger::doLog(logger::kError, L"downloader error seek: lasterror %d", static_cast<int>(GetLastError()));
        file_.reset();
        return false;
    }
    writePos_ = startOffset_;
    return true;
}

// The owner hears of the bytes once they are written, and outside the lock,
// so that it never holds up a pause.
bool ZPDownloader::onData(const char* data, int size) {
    {
        utility::ScopedLock hold(lock_);
        if ((worker_ && worker_->isShutdown()) || !file_) {
            closeFile();
            return false;
        }
        DWORD written = 0;
        if (!WriteFile(file_.get(), data, static_cast<DWORD>(size), &written, nullptr) ||
            written != static_cast<DWORD>(size)) {
            logger::doLog(logger::kError, L"downloader error write: lasterror %d", static_cast<int>(GetLastError()));
            closeFile();
            return false;
        }
    }
    // Worker thread only, as is the throttle.
    writePos_ += size;
    const int total = startOffset_ + contentLength_;
    if (throttle_.update(writePos_, total))
        sink_->onProgress(writePos_, total);
    return true;
}

void ZPDownloader::onComplete() {
    {
        utility::ScopedLock hold(lock_);
        closeFile();
    }
    finish();
}

void ZPDownloader::finish() {
    if (!utility::ufile::moveFile(partialPath(), path_, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
        // The partial file stays: the next attempt finds it whole.
        logger::doLog(logger::kError, L"downloader error move %s: lasterror %d", path_.c_str(), static_cast<int>(GetLastError()));
        return;
    }
    finished_ = true;
    reportHeldProgress();
    sink_->onFinished(path_);
}

void ZPDownloader::onError(int code, int systemError) {
    {
        utility::ScopedLock hold(lock_);
        closeFile();
    }
    logger::doLog(logger::kError, L"downloader error code %d, err = %d", code, systemError);
}
