#pragma once

#include <functional>
#include <string>

#include "utility/http/CHttpDownloader.h"

namespace utility {

// A file download on its own worker thread, reporting through callbacks that
// the owner assigns before download2file. The callbacks run on the worker
// thread; owners that touch windows post to the main thread.
class CHttpDownloaderEx {
public:
    std::function<void()> finished;
    std::function<void(int received, int total)> progress;
    std::function<void()> failed;

    CHttpDownloaderEx() = default;
    virtual ~CHttpDownloaderEx();
    CHttpDownloaderEx(const CHttpDownloaderEx&) = delete;
    CHttpDownloaderEx& operator=(const CHttpDownloaderEx&) = delete;

    // Stops any running download and starts this one; the outcome arrives
    // through finished or failed (exactly one of them, unless stopped).
    bool download2file(const std::wstring& url, const std::wstring& path);
    void stop();

private:
    class ProgressSink;
    void run(std::wstring url, std::wstring path);

    CHttpDownloader downloader_;
};

}  // namespace utility
