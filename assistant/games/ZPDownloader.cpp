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
}  // namespace

ZPDownloader::ZPDownloader(IHttpDownloadSink* sink) : sink_(sink) {}

ZPDownloader::~ZPDownloader() {
    client_.endRequest();
    if (worker_) {
        worker_->shutdown();
        worker_->stop(kStopWaitMs);
        delete worker_;
    }
    utility::ScopedLock hold(lock_);
    closeFile();
}

void ZPDownloader::download(const std::wstring& url, const std::wstring& path) {
    startTransfer(true, url, path);
}

void ZPDownloader::resume() {
    startTransfer(false, url_, path_);
}

void ZPDownloader::startTransfer(bool fromDownload, const std::wstring& url, const std::wstring& path) {
    client_.endRequest();
    if (worker_) {
        worker_->shutdown();
        worker_->stop(kStopWaitMs);
        delete worker_;
        worker_ = nullptr;
    }
    if (fromDownload) {
        url_ = url;
        path_ = path;
    } else {
        paused_ = false;
    }
    worker_ = new utility::ThreadBase();
    worker_->start(newRunable(this, &ZPDownloader::transfer));
}

bool ZPDownloader::isTransferring() const {
    return worker_ && worker_->isRunning();
}

void ZPDownloader::pause() {
    paused_ = true;
    utility::ScopedLock hold(lock_);
    closeFile();
    client_.endRequest();
}

void ZPDownloader::closeFile() {
    if (file_)
        FlushFileBuffers(file_.get());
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
    unsigned long long size = 0;
    // Sizes are 32-bit by design: the low half of the file size is used.
    startOffset_ = utility::ufile::getFileSize(partialPath(), size) ? static_cast<int>(size & 0xFFFFFFFFu) : 0;
    if (startOffset_ != 0 && expectedSize != 0 && probeTotalSize() != expectedSize) {
        logger::doLog(logger::kPerf, L"check total Size is not. restart");
        startOffset_ = 0;
    }
    if (startOffset_ < 0)
        startOffset_ = 0;

    std::wstring headers = std::wstring(kFormHeader) + L"\r\nRange:bytes=" + std::to_wstring(startOffset_) + L"-";
    logger::doLog(logger::kPerf, L"download file url : %s , start: %d", url_.c_str(), startOffset_);
    if (client_.initRequest(url_, headers, this))
        client_.sendRequest();
}

bool ZPDownloader::onResponse(int contentLength, int statusCode) {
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

    utility::ScopedLock hold(lock_);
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

bool ZPDownloader::onData(const char* data, int size) {
    utility::ScopedLock hold(lock_);
    if ((worker_ && worker_->isShutdown()) || !file_) {
        closeFile();
        return false;
    }
    writePos_ += size;
    sink_->onProgress(data, size, writePos_, startOffset_ + contentLength_);
    DWORD written = 0;
    if (!WriteFile(file_.get(), data, static_cast<DWORD>(size), &written, nullptr) ||
        written != static_cast<DWORD>(size)) {
        logger::doLog(logger::kError, L"downloader error write: lasterror %d", static_cast<int>(GetLastError()));
        closeFile();
        return false;
    }
    return true;
}

void ZPDownloader::onComplete() {
    {
        utility::ScopedLock hold(lock_);
        closeFile();
    }
    if (!utility::ufile::moveFile(partialPath(), path_, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
        // The partial file stays: the next attempt finds it whole.
        logger::doLog(logger::kError, L"downloader error move %s: lasterror %d", path_.c_str(), static_cast<int>(GetLastError()));
        return;
    }
    sink_->onFinished(path_);
}

void ZPDownloader::onError(int code, int systemError) {
    {
        utility::ScopedLock hold(lock_);
        closeFile();
    }
    logger::doLog(logger::kError, L"downloader error code %d, err = %d", code, systemError);
}
