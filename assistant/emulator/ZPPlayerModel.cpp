#include "assistant/emulator/ZPPlayerModel.h"

#include <algorithm>

#include "assistant/app/Preferences.h"
#include "assistant/emulator/AndroidNames.h"
#include "assistant/emulator/IPlayerCore.h"
#include "assistant/emulator/IPlayerDelegate.h"
#include "assistant/emulator/PlayerDetection.h"
#include "assistant/games/WebQuery.h"
#include "assistant/services/DownloadedProgram.h"
#include "assistant/services/WebServices.h"
#include "utility/log/logger.h"
#include "utility/system/process.h"
#include "utility/system/ufile.h"
#include "utility/system/ustring.h"
#include "utility/thread/Runable.h"

using utility::logger;
using utility::ScopedLock;

namespace {

const int kUrlAttempts = 3;
const DWORD kInstallerWaitMs = 120000;
const DWORD kWorkerStopMs = 1000;
const DWORD kIdleMs = 1000;

std::wstring apkTarget(const std::wstring& package) {
    return utility::ufile::applicationDir() + L"apk\\" + package + L".apk";
}

}  // namespace

ZPPlayerModel& ZPPlayerModel::instance() {
    static ZPPlayerModel model;
    return model;
}

ZPPlayerModel::~ZPPlayerModel() {
    stop();
}

void ZPPlayerModel::post(Runable* work) {
    task_.post(work);
}

void ZPPlayerModel::start(IPlayerDelegate* delegate) {
    delegate_ = delegate;
    playerReady_ = false;
    publishDriver(checkPlayer());
    if (driver_) {
        delegate_->onPlayerChecked(1);
        return;
    }
    delegate_->onPlayerChecked(0);
    downloader_.stop();
    downloader_.start(newRunable(this, &ZPPlayerModel::threadProcDownloadVersion));
}

// A driver already in use by the workers is kept; detection only fills a gap.
void ZPPlayerModel::publishDriver(IPlayerCore* driver) {
    if (driver_ && driver) {
        delete driver;
    } else if (driver) {
        driver_ = driver;
    }
    playerReady_ = driver_ != nullptr;
}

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
    post(newFunctionRunable([this, url] {
        if (delegate_)
            delegate_->onPlayerUrl(url);
    }));
}

void ZPPlayerModel::installPlayer(const std::wstring& installerPath) {
    if (installPlayerWorker_.isRunning())
        return;
    installPlayerWorker_.stop(0);
    installPlayerWorker_.start(newRunable(this, &ZPPlayerModel::threadProcInstallPlayer, installerPath));
}

// The installer comes from the network: it is run only through the one
// place that starts downloaded programs.
void ZPPlayerModel::threadProcInstallPlayer(std::wstring installerPath) {
    std::wstring openId = preferences::playerOpenId();
    logger::doLog(logger::kPerf, L"player openID is %s", openId.c_str());
    bool ok = downloadedprogram::run(installerPath, L"-silence -assistant -openid=" + openId, kInstallerWaitMs);
    logger::doLog(logger::kPerf, L"_threadProcInstallPlayer install zppayer end. sucess = %d", ok ? 1 : 0);
    post(newFunctionRunable([this] {
        publishDriver(checkPlayer());
        if (delegate_)
            delegate_->onPlayerChecked(driver_ ? 1 : 2);
    }));
}

void ZPPlayerModel::installApk(const std::wstring& apkPath, const std::wstring& package) {
    logger::doLog(logger::kPerf, L"install apk. index = %d, apkPath = %s, package = %s", 0, apkPath.c_str(),
                  package.c_str());
    bool startWorker = false;
    {
        ScopedLock lock(installLock_);
        installQueue_.emplace_back(apkPath, package);
        if (!installActive_)
            installActive_ = startWorker = true;
    }
    if (!startWorker) {
        logger::doLog(logger::kPerf, L"install apk thread is running");
        return;
    }
    logger::doLog(logger::kPerf, L"run thread for install apk");
    installWorker_.stop(INFINITE);  // a worker that has left its loop
    installWorker_.start(newRunable(this, &ZPPlayerModel::threadProcInstallApk));
}

void ZPPlayerModel::threadProcInstallApk() {
    logger::doLog(logger::kPerf, L"_threadProcInstallApk start");
    while (!playerReady_) {
        if (installWorker_.isShutdown() || installWorker_.waitFor(kIdleMs))
            return;
        logger::doLog(logger::kPerf, L"wait for payer install");
    }

    for (;;) {
        std::pair<std::wstring, std::wstring> item;
        {
            ScopedLock lock(installLock_);
            if (installQueue_.empty() || installWorker_.isShutdown()) {
                installActive_ = false;
                break;
            }
            item = installQueue_.front();
            installQueue_.pop_front();
        }
        const std::wstring& path = item.first;
        const std::wstring& package = item.second;
        logger::doLog(logger::kPerf, L"thread install apk path = %s", path.c_str());

        std::wstring target = apkTarget(package);
        bool success = false;
        if (!androidnames::isValidPackage(package)) {
            logger::doLog(logger::kError, L"install apk refused package = %s", package.c_str());
        } else {
            if (path != target) {
                utility::ufile::makeDir(utility::ufile::applicationDir() + L"apk");
                utility::ufile::copyFile(path, target, false);
            }
            success = driver_->installApk(target, package);
        }
        post(newFunctionRunable([this, package, success] {
            if (delegate_)
                delegate_->onApkInstalled(package, success);
        }));
    }
    logger::doLog(logger::kPerf, L"_threadProcInstallApk end");
}

void ZPPlayerModel::runApp(int index, const std::wstring& package, const std::wstring& activity) {
    if (driver_)
        driver_->startPlayer(index);
    logger::doLog(logger::kPerf, L"start app. index = %d, package = %s , activity = %s", index, package.c_str(),
                  activity.c_str());
    bool startWorker = false;
    {
        ScopedLock lock(runLock_);
        for (const RunAppRequest& r : runQueue_) {
            if (r.package == package && r.index == index) {
                logger::doLog(logger::kPerf, L"start app had package");
                return;
            }
        }
        // A new request replaces the waiting ones of the same instance.
        runQueue_.erase(std::remove_if(runQueue_.begin(), runQueue_.end(),
                                       [index](const RunAppRequest& r) { return r.index == index && !r.busy; }),
                        runQueue_.end());
        RunAppRequest request;
        request.package = package;
        request.activity = activity;
        request.index = index;
        runQueue_.push_back(request);
        logger::doLog(logger::kPerf, L"package added in list");
        if (!runActive_)
            runActive_ = startWorker = true;
    }
    if (!startWorker) {
        logger::doLog(logger::kPerf, L"thread is running");
        return;
    }
    logger::doLog(logger::kPerf, L"start thread");
    runWorker_.stop(INFINITE);
    runWorker_.start(newRunable(this, &ZPPlayerModel::threadProcRunApp));
}

void ZPPlayerModel::threadProcRunApp() {
    logger::doLog(logger::kPerf, L"_threadProcRunApp start");
    size_t position = 0;
    while (!runWorker_.isShutdown()) {
        RunAppRequest request;
        {
            ScopedLock lock(runLock_);
            if (position < runQueue_.size()) {
                runQueue_[position].busy = true;
                request = runQueue_[position];
            }
        }
        if (request.package.empty()) {
            if (runWorker_.waitFor(kIdleMs))
                break;
            logger::doLog(logger::kPerf, L"sleep");
            position = 0;
            continue;
        }

        logger::doLog(logger::kPerf, L"run app playerIndex = %d package = %s", request.index, request.package.c_str());
        IPlayerCore* driver = driver_;
        int result = driver ? driver->startApp(request.index, request.package, request.activity)
                            : StartAppFailed;
        if (result == StartAppDeviceNotFound && request.attempts == kAdbRestartAttempt && driver)
            driver->reStartAdbServer();
        bool installNow = false;
        if (result == StartAppNotInstalled) {
            logger::doLog(logger::kPerf, L"package not exist, start install = %d", request.installing ? 1 : 0);
            installNow = !request.installing;
        }

        bool done = result == StartAppStarted || request.attempts + 1 >= kMaxStartAttempts;
        {
            ScopedLock lock(runLock_);
            auto it = std::find_if(runQueue_.begin(), runQueue_.end(), [&](const RunAppRequest& r) {
                return r.package == request.package && r.index == request.index;
            });
            if (it != runQueue_.end()) {
                ++it->attempts;
                it->busy = false;
                if (installNow)
                    it->installing = true;
                if (done)
                    runQueue_.erase(it);
            }
            if (done && runQueue_.empty()) {
                runActive_ = false;
                return;
            }
        }
        if (installNow) {
            int index = request.index;
            std::wstring package = request.package;
            post(newFunctionRunable([this, index, package] { installApkToPlayer(index, package); }));
        }
        ++position;
    }
    ScopedLock lock(runLock_);
    runActive_ = false;
}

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
    bool startWorker = false;
    {
        ScopedLock lock(addLock_);
        addQueue_.push_back(index);
        if (!addActive_)
            addActive_ = startWorker = true;
    }
    if (!startWorker) {
        logger::doLog(logger::kPerf, L"add player thread is running");
        return;
    }
    addWorker_.stop(INFINITE);
    addWorker_.start(newRunable(this, &ZPPlayerModel::threadProcAddPlayer));
}

void ZPPlayerModel::threadProcAddPlayer() {
    logger::doLog(logger::kPerf, L"start add player");
    for (;;) {
        int index;
        {
            ScopedLock lock(addLock_);
            if (addQueue_.empty() || addWorker_.isShutdown()) {
                addActive_ = false;
                return;
            }
            index = addQueue_.front();
        }
        if (driver_)
            driver_->addPlayer(index);
        post(newFunctionRunable([this, index] {
            if (delegate_)
                delegate_->onPlayerAdded(index);
        }));
        ScopedLock lock(addLock_);
        addQueue_.erase(std::remove(addQueue_.begin(), addQueue_.end(), index), addQueue_.end());
    }
}

std::wstring ZPPlayerModel::playerDir() const {
    return driver_ ? driver_->playerDir() : std::wstring();
}

std::wstring ZPPlayerModel::playerVersion() const {
    return driver_ ? driver_->version() : std::wstring();
}

void ZPPlayerModel::stop() {
    downloader_.stop();
    {
        ScopedLock lock(installLock_);
        installQueue_.clear();
    }
    for (utility::ThreadBase* worker : {&installPlayerWorker_, &installWorker_, &runWorker_, &addWorker_}) {
        worker->shutdown();
        worker->stop(kWorkerStopMs);
    }
    installActive_ = runActive_ = addActive_ = false;
    task_.stop();
    delete driver_;
    driver_ = nullptr;
    playerReady_ = false;
}
