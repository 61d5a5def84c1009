/*
 * Runs a file download on a worker thread and turns its outcome into callbacks. A new download
 * first stops the old one; the worker then blocks in the transfer and itself calls progress,
 * finished or failed.
 */
#include "utility/http/CHttpDownloaderEx.h"

#include "utility/thread/Runable.h"

namespace utility {

class CHttpDownloaderEx::ProgressSink : public CHttpDownloader::IHttpDownloadSink {
public:
    explicit ProgressSink(CHttpDownloaderEx& owner) : owner_(owner) {}
    void onProgress(int received, int total) override {
        // An unassigned callback is skipped, since calling an empty std::function would throw.
        if (owner_.progress)
            owner_.progress(received, total);
    }

private:
    CHttpDownloaderEx& owner_;
};

CHttpDownloaderEx::~CHttpDownloaderEx() {
    stop();
}

bool CHttpDownloaderEx::download2file(const std::wstring& url, const std::wstring& path) {
    downloader_.stop();
    return downloader_.start(newRunable(this, &CHttpDownloaderEx::run, url, path));
}

void CHttpDownloaderEx::stop() {
    downloader_.stop();
}

void CHttpDownloaderEx::run(std::wstring url, std::wstring path) {
    ProgressSink sink(*this);
    bool ok = downloader_.download2file(url, path, &sink);
    // A stopped download reports nothing: its owner asked for the end.
    if (!downloader_.waitFor(0))
        return;
    if (ok) {
        if (finished)
            finished();
    } else if (failed) {
        failed();
    }
}

}  // namespace utility
