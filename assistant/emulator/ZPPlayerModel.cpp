/*
 * Finds or installs the emulator, then runs APK installs, app starts and instance additions as
 * queued jobs on separate workers. start looks for a driver; if there is none, the installer's
 * address is fetched and handed to the delegate, and installPlayer later repeats the detection.
 * Workers use driver_ directly but hand their results to the main thread through task_, where the
 * delegate is called and installFailures_ is changed. Installs wait until playerReady_ is set. An
 * app start that finds its package missing feeds the kept APK back into the install path and goes
 * on trying. stop ends the workers before it releases the driver.
 */
#include "assistant/emulator/ZPPlayerModel.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "assistant/base/Preferences.h"
#include "assistant/emulator/AndroidNames.h"
#include "assistant/emulator/ApkBundle.h"
#include "assistant/emulator/IPlayerCore.h"
#include "assistant/emulator/IPlayerDelegate.h"
#include "assistant/emulator/InstallReasons.h"
#include "assistant/emulator/PlayerDetection.h"
#include "assistant/emulator/ZPApkManager.h"
#include "assistant/games/WebQuery.h"
#include "assistant/services/DownloadedProgram.h"
#include "assistant/services/WebServices.h"
#include "utility/log/logger.h"
#include "utility/system/process.h"
#include "utility/system/ufile.h"
#include "utility/system/ustring.h"
#include "utility/thread/Runable.h"

using utility::logger;

namespace {

const int kUrlAttempts = 3;
const DWORD kInstallerWaitMs = 120000;
const DWORD kWorkerStopMs = 1000;
const DWORD kIdleMs = 1000;

// Installs copy plain APKs to this path and installApkToPlayer looks for them here, so a package
// name alone is enough to find the file again. applicationDir() has to end with a backslash.
std::wstring apkTarget(const std::wstring& package) {
    return utility::ufile::applicationDir() + L"apk\\" + package + L".apk";
}

}  // namespace

ZPPlayerModel& ZPPlayerModel::instance() {
    static ZPPlayerModel model;
    return model;
}

ZPPlayerModel::ZPPlayerModel() = default;

ZPPlayerModel::~ZPPlayerModel() {
    stop();
}

// The delegate must not be null here, though the later callbacks check it. It hears 1 when a
// driver exists and 0 when the emulator has to be fetched; in that case onPlayerUrl follows from
// the download thread's posted task.
void ZPPlayerModel::start(IPlayerDelegate* delegate) {
    delegate_ = delegate;
    playerReady_ = false;
    publishDriver(std::unique_ptr<IPlayerCore>(checkPlayer()));
    if (driver_) {
        delegate_->onPlayerChecked(1);
        return;
    }
    delegate_->onPlayerChecked(0);
    downloader_.stop();
    downloader_.start(newRunable(this, &ZPPlayerModel::threadProcDownloadVersion));
}

// A driver already in use by the workers is kept; detection only fills a gap.
void ZPPlayerModel::publishDriver(std::unique_ptr<IPlayerCore> driver) {
    if (!driver_)
        driver_ = std::move(driver);
    // Set after driver_: the install worker touches driver_ only once it has seen this flag true,
    // so it must not become true while the pointer is still being filled.
    playerReady_ = driver_ != nullptr;
}

// Tries up to three times with a second after each failure. When all fail or the download is
// stopped, url stays empty and is still posted, so the delegate has to treat an empty address as
// failure.
void ZPPlayerModel::threadProcDownloadVersion() {
    logger::doLog(logger::kPerf, L"_threadProcDownloadVersion");
    std::wstring url;
    for (int attempt = 0; attempt < kUrlAttempts; ++attempt) {
        std::wstring request = webservices::apiServer() + L"/getTavrinUrl" + webquery::commonQuery();
        logger::doLog(logger::kPerf, L"check player install url : strUrl = %s", request.c_str());
        std::string body;
        if (downloader_.download2mem(body, request)) {
            url = utility::ustring::utf8ToWString(body);
            logger::doLog(logger::kPerf, L"mem is %s", url.c_str());
            break;
        }
        logger::doLog(logger::kError, L"_threadProcDownloadVersion get player url error");
        if (!downloader_.waitFor(1000))
            break;  // stopped
    }
    task_.post([this, url] {
        if (delegate_)
            delegate_->onPlayerUrl(url);
    });
}

// A call during a running installation is ignored, not queued.
void ZPPlayerModel::installPlayer(const std::wstring& installerPath) {
    if (installPlayerWorker_.isRunning())
        return;
    installPlayerWorker_.stop(0);
    installPlayerWorker_.start(newRunable(this, &ZPPlayerModel::threadProcInstallPlayer, installerPath),
                               L"emulator installer");
}

// The installer comes from the network: it is run only through the one
// place that starts downloaded programs.
void ZPPlayerModel::threadProcInstallPlayer(std::wstring installerPath) {
    std::wstring openId = preferences::playerOpenId();
    logger::doLog(logger::kPerf, L"player openID is %s", openId.c_str());
    bool ok = downloadedprogram::run(installerPath, L"-silence -assistant -openid=" + openId, kInstallerWaitMs);
    logger::doLog(logger::kPerf, L"_threadProcInstallPlayer install zppayer end. sucess = %d", ok ? 1 : 0);
    // The installer's own result is only logged; what counts is whether detection now finds a
    // driver. The delegate gets 1 for found and 2 for still missing. Detection runs in the posted
    // task so that driver_ is set on the main thread, as in start.
    task_.post([this] {
        publishDriver(std::unique_ptr<IPlayerCore>(checkPlayer()));
        if (delegate_)
            delegate_->onPlayerChecked(driver_ ? 1 : 2);
    });
}

// Only queues the request; the outcome arrives later through onApkInstalled.
void ZPPlayerModel::installApk(const std::wstring& apkPath, const std::wstring& package) {
    logger::doLog(logger::kPerf, L"install apk. index = %d, apkPath = %s, package = %s", 0, apkPath.c_str(),
                  package.c_str());
    if (installs_.push(InstallRequest{apkPath, package}) == installs_.kStarted)
        logger::doLog(logger::kPerf, L"run thread for install apk");
    else
        logger::doLog(logger::kPerf, L"install apk thread is running");
}

void ZPPlayerModel::threadProcInstallApk() {
    logger::doLog(logger::kPerf, L"_threadProcInstallApk start");
    // Requests may be queued before the emulator is installed and stay queued meanwhile. Here
    // waitFor answers true when the worker is to end, the reverse of downloader_.waitFor above.
    while (!playerReady_) {
        if (installs_.isShutdown() || installs_.waitFor(kIdleMs))
            return;
        logger::doLog(logger::kPerf, L"wait for payer install");
    }

    InstallRequest item;
    while (installs_.takeFront(item)) {
        const std::wstring& path = item.apkPath;
        const std::wstring& package = item.package;
        logger::doLog(logger::kPerf, L"thread install apk path = %s", path.c_str());

        std::wstring target = apkTarget(package);
        bool success = false;
        std::wstring failure;
        // The package becomes a file name and part of command lines, so it is checked before
        // either use. A refused package, like a failed bundle, is reported as failed with no
        // reason code.
        if (!androidnames::isValidPackage(package)) {
            logger::doLog(logger::kError, L"install apk refused package = %s", package.c_str());
        } else if (ApkBundle::isBundlePath(path)) {
            success = installBundle(path, package);
        } else {
            // A request from installApkToPlayer already names the target, and copying the file
            // onto itself is skipped.
            if (path != target) {
                utility::ufile::makeDir(utility::ufile::applicationDir() + L"apk");
                utility::ufile::copyFile(path, target, false);
            }
            // The emulator would refuse it only after a long install.
            if (abisMismatch(target)) {
                // The same code Android gives for this case, so readers of installFailure need not
                // tell this early check from a refusal by the emulator.
                failure = L"INSTALL_FAILED_NO_MATCHING_ABIS";
            } else {
                success = driver_->installApk(target, package);
                if (!success)
                    failure = driver_->installFailure();
            }
        }
        // Everything is captured by value; package refers into item, which the next takeFront
        // overwrites. The reason is stored before onApkInstalled, so the delegate can already ask
        // installFailure for it inside the callback.
        task_.post([this, package, success, failure] {
            if (failure.empty())
                installFailures_.erase(package);
            else
                installFailures_[package] = failure;
            if (delegate_)
                delegate_->onApkInstalled(package, success);
        });
    }
    logger::doLog(logger::kPerf, L"_threadProcInstallApk end");
}

// Answers true only on a definite mismatch. If the emulator's ABIs are unknown the install goes
// ahead and the emulator decides, which also saves running aapt.
bool ZPPlayerModel::abisMismatch(const std::wstring& apkPath) {
    std::string emulatorAbis = driver_->cpuAbis();
    if (emulatorAbis.empty())
        return false;
    std::vector<std::string> apkAbis = installreasons::nativeCodes(ZPApkManager::getApkInfo(apkPath));
    if (installreasons::abisMatch(apkAbis, emulatorAbis))
        return false;
    std::string listed;
    for (const std::string& abi : apkAbis)
        listed += (listed.empty() ? "" : " ") + abi;
    logger::doLog(logger::kError, L"apk native code %s suits none of the emulator's abis %s",
                  utility::ustring::toWString(listed).c_str(), utility::ustring::toWString(emulatorAbis).c_str());
    return true;
}

// An empty string also stands for a package that was never installed through this object.
std::wstring ZPPlayerModel::installFailure(const std::wstring& package) const {
    auto found = installFailures_.find(package);
    return found == installFailures_.end() ? std::wstring() : found->second;
}

// The bundle is unpacked for the install only; the library keeps the bundle.
bool ZPPlayerModel::installBundle(const std::wstring& bundlePath, const std::wstring& package) {
    // installApks is skipped when unpacking fails. The folder can go only after the install, which
    // reads the unpacked files from it, and it is removed on failure too, so a half-unpacked
    // bundle leaves nothing behind.
    ApkBundle bundle;
    std::wstring folder = ApkBundle::scratchFolder();
    bool success = bundle.unpack(bundlePath, folder, true) &&
                   driver_->installApks(bundle.apkPaths(), bundle.obbPaths(), package);
    if (utility::ufile::pathFileExist(folder))
        utility::ufile::removeDir(folder);
    return success;
}

// The instance is launched at once, even if the request turns out to be a duplicate. Without a
// driver the request is still queued, and its tries count as failures until a driver appears.
void ZPPlayerModel::runApp(int index, const std::wstring& package, const std::wstring& activity) {
    if (driver_)
        driver_->startPlayer(index);
    logger::doLog(logger::kPerf, L"start app. index = %d, package = %s , activity = %s", index, package.c_str(),
                  activity.c_str());
    // Package and index together identify a request; a repeated one keeps its place and its
    // attempt count. With A busy and B waiting on instance 0 and C on instance 1, a request for D
    // on instance 0 leaves A, C and D.
    auto added = runs_.add([&](std::deque<RunAppRequest>& requests) {
        for (const RunAppRequest& r : requests) {
            if (r.package == package && r.index == index) {
                logger::doLog(logger::kPerf, L"start app had package");
                return false;
            }
        }
        // A new request replaces the waiting ones of the same instance.
        requests.erase(std::remove_if(requests.begin(), requests.end(),
                                      [index](const RunAppRequest& r) { return r.index == index && !r.busy; }),
                       requests.end());
        RunAppRequest request;
        request.package = package;
        request.activity = activity;
        request.index = index;
        requests.push_back(request);
        logger::doLog(logger::kPerf, L"package added in list");
        return true;
    });
    if (added == runs_.kQueued)
        logger::doLog(logger::kPerf, L"thread is running");
    else if (added == runs_.kStarted)
        logger::doLog(logger::kPerf, L"start thread");
}

// Each pass tries every request once, then the worker sleeps. A request
// remembers that it was tried in this pass, so requests that runApp removes
// or adds meanwhile never make the worker skip or repeat another.
void ZPPlayerModel::threadProcRunApp() {
    // With a sleep of one second between passes, the 180 attempts give a booting emulator roughly
    // three minutes or more before its request is dropped.
    logger::doLog(logger::kPerf, L"_threadProcRunApp start");
    for (;;) {
        RunAppRequest request;
        bool picked = false;
        bool more = runs_.next([&](std::deque<RunAppRequest>& requests) {
            auto it = std::find_if(requests.begin(), requests.end(),
                                   [](const RunAppRequest& r) { return !r.tried; });
            if (it != requests.end()) {
                // busy keeps runApp from removing the request while it is being tried. The copy
                // lets the slow startApp run outside the queue's callback.
                it->busy = it->tried = true;
                request = *it;
                picked = true;
            } else {
                // Every request has had its turn: the marks are reset for the next pass, and
                // picked stays false, which sends the worker to sleep.
                for (RunAppRequest& r : requests)
                    r.tried = false;
            }
            return !requests.empty();
        });
        if (!more)
            return;
        if (!picked) {
            // Woken early only to end, which the next look at the queue sees.
            if (!runs_.waitFor(kIdleMs))
                logger::doLog(logger::kPerf, L"sleep");
            continue;
        }

        logger::doLog(logger::kPerf, L"run app playerIndex = %d package = %s", request.index, request.package.c_str());
        IPlayerCore* driver = driver_.get();
        int result = driver ? driver->startApp(request.index, request.package, request.activity)
                            : StartAppFailed;
        // Compared for equality, so one request restarts the server at most once, on its 81st try,
        // when 80 attempts have been counted. A restart on each later try would cut the
        // connections of all instances again and again.
        if (result == StartAppDeviceNotFound && request.attempts == kAdbRestartAttempt && driver)
            driver->reStartAdbServer();
        bool installNow = false;
        // The installing mark lets only the first "not installed" answer ask for an install; later
        // tries just wait for the app to appear.
        if (result == StartAppNotInstalled) {
            logger::doLog(logger::kPerf, L"package not exist, start install = %d", request.installing ? 1 : 0);
            installNow = !request.installing;
        }

        // attempts does not yet include this try: at 179 the sum is 180, so the 180th try is the
        // last.
        bool done = result == StartAppStarted || request.attempts + 1 >= kMaxStartAttempts;
        // The request is searched again because runApp may have added or erased entries during
        // startApp, which makes the earlier iterator invalid. The worker ends here only if this
        // request is finished and no other is left.
        more = runs_.next([&](std::deque<RunAppRequest>& requests) {
            auto it = std::find_if(requests.begin(), requests.end(), [&](const RunAppRequest& r) {
                return r.package == request.package && r.index == request.index;
            });
            if (it != requests.end()) {
                ++it->attempts;
                it->busy = false;
                if (installNow)
                    it->installing = true;
                if (done)
                    requests.erase(it);
            }
            return !(done && requests.empty());
        });
        if (!more)
            return;
        if (installNow) {
            int index = request.index;
            std::wstring package = request.package;
            // Posted because installApkToPlayer belongs to the main thread, like the other public
            // operations.
            task_.post([this, index, package] { installApkToPlayer(index, package); });
        }
    }
}

// Does nothing unless an earlier install left the package's APK in the apk folder. Instance 0 goes
// through the install queue and reports to the delegate; other instances are handed straight to
// the driver on the calling thread, without onApkInstalled.
void ZPPlayerModel::installApkToPlayer(int index, const std::wstring& package) {
    std::wstring path = apkTarget(package);
    if (!androidnames::isValidPackage(package) || !utility::ufile::pathFileExist(path))
        return;
    if (index == 0)
        installApk(path, package);
    else if (driver_)
        driver_->installApkToPlayer(index, path);
}

void ZPPlayerModel::addPlayer(int index) {
    if (adds_.push(index) == adds_.kQueued)
        logger::doLog(logger::kPerf, L"add player thread is running");
}

void ZPPlayerModel::threadProcAddPlayer() {
    logger::doLog(logger::kPerf, L"start add player");
    // The index stays queued while its instance is added; requests for the
    // same index that come in meanwhile are answered with it and dropped.
    int index = 0;
    // Reads the front without removing it; an empty queue answers false and ends the worker.
    auto readFirst = [&](std::deque<int>& indexes) {
        if (indexes.empty())
            return false;
        index = indexes.front();
        return true;
    };
    while (adds_.next(readFirst)) {
        if (driver_)
            driver_->addPlayer(index);
        // Tells that the attempt is over, not that it worked: addPlayer returns nothing, and the
        // message is sent even without a driver.
        task_.post([this, index] {
            if (delegate_)
                delegate_->onPlayerAdded(index);
        });
        // Removes every equal entry, not just the front: after instance 2 is added, the queue 2,
        // 3, 2 becomes 3.
        adds_.edit([&](std::deque<int>& indexes) {
            indexes.erase(std::remove(indexes.begin(), indexes.end(), index), indexes.end());
        });
    }
}

std::wstring ZPPlayerModel::playerDir() const {
    return driver_ ? driver_->playerDir() : std::wstring();
}

std::wstring ZPPlayerModel::playerVersion() const {
    return driver_ ? driver_->version() : std::wstring();
}

// The order matters. Workers post to task_ and use driver_, threadProcRunApp even through a raw
// pointer, so they are stopped first, then task_, and the driver is released last.
void ZPPlayerModel::stop() {
    downloader_.stop();
    // Drops the waiting installs, so that the worker has no further item to take after the one in
    // hand.
    installs_.edit([](std::deque<InstallRequest>& requests) { requests.clear(); });
    installPlayerWorker_.shutdown();
    installPlayerWorker_.stop(kWorkerStopMs);
    installs_.stop(kWorkerStopMs);
    runs_.stop(kWorkerStopMs);
    adds_.stop(kWorkerStopMs);
    task_.stop();
    driver_.reset();
    playerReady_ = false;
}
