#pragma once

#include <deque>
#include <map>
#include <set>
#include <string>

#include "utility/http/CHttpDownloader.h"
#include "utility/thread/CriticalSection.h"
#include "utility/thread/Task.h"

// Downloads package icons into the icon cache for the controls that show
// them, a few at a time however many controls ask: the newest request is
// served first (the controls just shown), a request no control waits for any
// more is dropped before it starts, and an address that failed is not tried
// again in this run. Workers run only while requests wait. Main thread,
// except the workers' own loop.
class IconLoader {
public:
    static constexpr int kWorkers = 2;
    static constexpr int kAttempts = 3;
    static constexpr DWORD kRetryWaitMs = 200;

    class IWaiter {
    public:
        virtual ~IWaiter() = default;
        // The package's icon file is in the cache now.
        virtual void onIconArrived(const std::wstring& package) = 0;
    };

    static IconLoader& instance();
    ~IconLoader();
    IconLoader(const IconLoader&) = delete;
    IconLoader& operator=(const IconLoader&) = delete;

    // Fetches url into the cache as package's icon and tells waiter when it
    // is there; a package already on its way only gains a waiter.
    void request(const std::wstring& url, const std::wstring& package, IWaiter* waiter);
    // waiter is told nothing any more (its control goes, or shows another
    // icon).
    void forget(IWaiter* waiter);
    // Drops the waiting requests and ends the running downloads; at exit.
    void shutdown();

    // Downloads running now, and the most there were at once so far.
    int running() const;
    int mostRunning() const;

private:
    struct Request {
        std::wstring url;
        std::wstring package;
    };
    IconLoader() = default;

    void startWorker();
    void work(int slot);
    bool next(int slot, Request& request);
    bool fetch(utility::CHttpDownloader& downloader, const Request& request);
    void onFetched(Request request, bool ok);

    utility::CHttpDownloader workers_[kWorkers];
    utility::Task task_;

    // Shared with the workers.
    mutable utility::CriticalSection lock_;
    std::deque<Request> queue_;  // newest first
    bool busy_[kWorkers] = {};
    int running_ = 0;
    int mostRunning_ = 0;

    // Main thread.
    std::multimap<std::wstring, IWaiter*> waiters_;  // by package
    std::set<std::wstring> pending_;                 // packages queued or running
    std::set<std::wstring> failed_;                  // addresses
};
