/*
 * Downloads icons on a fixed set of worker slots and hands the outcomes back to the main thread.
 * request records the waiter and queues the package, startWorker claims a free slot, and work
 * pulls requests through next until the queue is empty, posting each outcome to onFetched. The
 * queue, the busy flags and the counters are shared under lock_, while waiters_, pending_ and
 * failed_ belong to the main thread and need no lock. A package stays in pending_ until onFetched,
 * or until forget takes it out of the queue, which prevents a second download of it meanwhile.
 */
#include "assistant/emulator/IconLoader.h"

#include <algorithm>
#include <vector>

#include "assistant/emulator/IconCache.h"
#include "tools/cximage/CxImage.h"
#include "utility/log/logger.h"
#include "utility/system/ufile.h"
#include "utility/thread/Runable.h"

using utility::logger;
using utility::ScopedLock;
using utility::ufile;

namespace {

// An icon is written beside its final name and moved there only as a
// complete, readable picture; the name is unique in case another copy of
// the program fetches the same icon.
std::wstring uniqueTempPath(const std::wstring& path) {
    // Shared by the worker threads, hence the interlocked increment.
    static LONG counter = 0;
    return path + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(InterlockedIncrement(&counter)) + L".part";
}

}  // namespace

IconLoader& IconLoader::instance() {
    static IconLoader loader;
    return loader;
}

IconLoader::~IconLoader() {
    shutdown();
}

void IconLoader::request(const std::wstring& url, const std::wstring& package, IWaiter* waiter) {
    if (failed_.count(url))
        return;
    // The waiter is added before the pending check, so a second control asking for the same
    // package is told by the download already under way.
    waiters_.emplace(package, waiter);
    if (!pending_.insert(package).second)
        return;
    {
        ScopedLock hold(lock_);
        queue_.push_front(Request{url, package});
    }
    startWorker();
}

void IconLoader::forget(IWaiter* waiter) {
    for (auto it = waiters_.begin(); it != waiters_.end();) {
        if (it->second != waiter) {
            ++it;
            continue;
        }
        // Copied because erasing the entry destroys the key it refers to.
        const std::wstring package = it->first;
        it = waiters_.erase(it);
        if (waiters_.count(package))
            continue;
        // Nobody shows it: a request that has not started is dropped.
        ScopedLock hold(lock_);
        auto queued = std::find_if(queue_.begin(), queue_.end(),
                                   [&package](const Request& r) { return r.package == package; });
        // A package not found in the queue has been taken by a worker; it stays pending until
        // onFetched clears it.
        if (queued != queue_.end()) {
            queue_.erase(queued);
            pending_.erase(package);
        }
    }
}

void IconLoader::startWorker() {
    int slot = -1;
    {
        ScopedLock hold(lock_);
        for (int i = 0; i < kWorkers && slot < 0; ++i) {
            if (!busy_[i])
                slot = i;
        }
        if (slot < 0)
            return;  // the busy ones take the request when they are free
        // Claimed under the same lock as the search, before the thread exists, so the slot counts
        // as taken from here on.
        busy_[slot] = true;
    }
    // The slot's last thread may still be on its way out after finding the
    // queue empty: reap it, then start anew.
    workers_[slot].stop();
    workers_[slot].start(newFunctionRunable([this, slot] { work(slot); }));
}

bool IconLoader::next(int slot, Request& request) {
    ScopedLock hold(lock_);
    if (queue_.empty()) {
        // The flag falls under the same lock that saw the queue empty. A request pushed later
        // therefore finds this slot free, and one pushed earlier would have been taken here; none
        // is left without a worker.
        busy_[slot] = false;
        return false;
    }
    request = std::move(queue_.front());
    queue_.pop_front();
    // Counted while the lock is held, so the peak is exact; with two slots it cannot exceed 2.
    mostRunning_ = std::max(mostRunning_, ++running_);
    return true;
}

void IconLoader::work(int slot) {
    Request request;
    while (next(slot, request)) {
        const bool ok = fetch(workers_[slot], request);
        {
            ScopedLock hold(lock_);
            --running_;
        }
        task_.post([this, request, ok] { onFetched(request, ok); });
    }
}

bool IconLoader::fetch(utility::CHttpDownloader& downloader, const Request& request) {
    const std::wstring path = IconCache::iconPath(request.package);
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        const std::wstring temp = uniqueTempPath(path);
        bool ok = downloader.download2file(request.url, temp, nullptr);
        // The download alone is not enough: a file that does not load as a picture counts as a
        // failed attempt and never reaches the final name.
        if (ok && !CxImage(CXIMAGE_FORMAT_UNKNOWN).Load(temp.c_str(), CXIMAGE_FORMAT_UNKNOWN)) {
            logger::doLog(logger::kError, L"IconLoader: %s is no picture", request.url.c_str());
            ok = false;
        }
        if (ok && !ufile::moveFile(temp, path, MOVEFILE_REPLACE_EXISTING)) {
            logger::doLog(logger::kError, L"IconLoader: cannot move %s to %s, error %u", temp.c_str(), path.c_str(),
                          GetLastError());
            ok = false;
        }
        if (ok)
            return true;
        ufile::removeFile(temp);
        if (!downloader.waitFor(kRetryWaitMs))
            return false;
    }
    logger::doLog(logger::kError, L"IconLoader: icon of %s not downloaded from %s", request.package.c_str(),
                  request.url.c_str());
    return false;
}

void IconLoader::onFetched(Request request, bool ok) {
    pending_.erase(request.package);
    if (!ok)
        failed_.insert(request.url);
    // The waiters are copied out and removed from the map before the first call, because
    // onIconArrived may call request or forget, which change waiters_. After a failure they are
    // dropped without a call.
    auto range = waiters_.equal_range(request.package);
    std::vector<IWaiter*> told;
    for (auto it = range.first; it != range.second; ++it)
        told.push_back(it->second);
    waiters_.erase(range.first, range.second);
    if (!ok)
        return;
    for (IWaiter* waiter : told)
        waiter->onIconArrived(request.package);
}

// The order matters: with the queue emptied first, a worker finishing its download finds nothing
// more to take. The workers are stopped before task_, since they post to it.
void IconLoader::shutdown() {
    {
        ScopedLock hold(lock_);
        queue_.clear();
    }
    for (utility::CHttpDownloader& worker : workers_)
        worker.stop();
    task_.stop();
    waiters_.clear();
    pending_.clear();
    {
        ScopedLock hold(lock_);
        std::fill(std::begin(busy_), std::end(busy_), false);
    }
}

int IconLoader::running() const {
    ScopedLock hold(lock_);
    return running_;
}

int IconLoader::mostRunning() const {
    ScopedLock hold(lock_);
    return mostRunning_;
}
