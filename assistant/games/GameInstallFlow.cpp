/*
 * Takes a game from its download, or from an APK already on disk, to a queued install. Downloader
 * reports arrive on a worker and are posted through task_ to the matching main-thread method; a
 * finished file then goes through parseApk to onApkParsed, which queues the install. The methods
 * share package_ as the key of the game's record, so it has to be set before a transfer or an
 * install begins. After stop() the flow is not reusable, because results of later APK reads are
 * dropped.
 */
#include "assistant/games/GameInstallFlow.h"

#include "assistant/emulator/ZPApkManager.h"
#include "assistant/emulator/ZPPlayerModel.h"
#include "assistant/games/ZPGameModel.h"
#include "utility/log/logger.h"
#include "utility/system/ufile.h"

using utility::logger;

namespace {

// A main-instance record of a downloaded game, with both sizes at size.
GameRecord mainRecord(const std::wstring& package, const std::wstring& gamename, const std::wstring& apkPath,
                      int status, int size) {
    GameRecord record;
    record.package = package;
    record.gamename = gamename;
    record.apkpath = apkPath;
    record.vmIndex = 0;
    record.status = status;
    // readRecord takes equal sizes above zero as a complete APK, so 1 and 1 reads back as ready,
    // while the 0 and 0 of a new download reads back as paused.
    record.recvsize = record.totalsize = size;
    record.downloaded = true;
    return record;
}

// A game whose complete APK is being installed.
GameRecord installingRecord(const std::wstring& package, const std::wstring& gamename, const std::wstring& apkPath,
                            const std::wstring& activity) {
    GameRecord record = mainRecord(package, gamename, apkPath, GameInstalling, 1);
    record.activity = activity;
    return record;
}

}  // namespace

GameInstallFlow::GameInstallFlow(ZPGameModel& games, ZPPlayerModel& player, ISink& sink)
    : games_(games), player_(player), sink_(sink) {}

GameInstallFlow::~GameInstallFlow() {
    // The transfer, the posted lambdas and the APK callback all use this object's members, so they
    // are cut off before the members are destroyed.
    stop();
}

void GameInstallFlow::setGame(const std::wstring& package, const std::wstring& activity) {
    package_ = package;
    activity_ = activity;
}

void GameInstallFlow::startDownload(const std::wstring& package, const std::wstring& gamename,
                                    const std::wstring& url, const std::wstring& iconUrl,
                                    const std::wstring& gameid) {
    package_ = package;
    // Without a package name the file is looked up under the game's name.
    const std::wstring path = games_.apkPath(package.empty() ? gamename : package);
    if (!path.empty() && utility::ufile::pathFileExist(path)) {
        // The record is added once the file shows what it holds.
        install(path);
        // The install is already queued here, so true makes onApkParsed add the record only and
        // not install a second time.
        parseApk(path, true);
        return;
    }
    GameRecord record = mainRecord(package, gamename, path, GameDownloading, 0);
    record.gameid = gameid;
    record.iconUrl = iconUrl;
    record.url = url;
    games_.addGame(record);
    logger::doLog(logger::kPerf, L"download file: url = %s", url.c_str());
    if (path.empty()) {
        logger::doLog(logger::kError, L"no download path for package = %s", package.c_str());
        return;
    }
    // Made and started here, on the main thread, so that no two threads ever
    // create a downloader for the same partial file.
    if (!downloader_) {
        downloader_ = std::make_unique<ZPDownloader>(this);
        // Zero means no size is known: the downloader then skips its comparison with the server's
        // size and asks for the range after whatever partial file it finds.
        downloader_->expectedSize = 0;
    }
    downloader_->download(url, path);
}

void GameInstallFlow::toggleDownload() {
    const GameRecord* record = games_.find(package_, 0);
    if (!record || (record->status != GameDownloading && record->status != GamePaused))
        return;
    int status = GameDownloading;
    // A listed game can have a record but no downloader yet, for instance when its record was read
    // from the saved list. The transfer is then set up from the record's url and size.
    if (!downloader_) {
        std::wstring path = games_.apkPath(package_);
        if (record->apkpath != path)
            logger::doLog(logger::kError, L"apkpath %s of package = %s replaced by %s", record->apkpath.c_str(),
                          package_.c_str(), path.c_str());
        if (path.empty())
            return;
        downloader_ = std::make_unique<ZPDownloader>(this);
        // A missing size is read as -1 and becomes 0, which turns the size check off. With 5000
        // recorded and 6000 now reported by the server, the downloader discards its partial bytes
        // and starts again from 0.
        downloader_->expectedSize = record->totalsize > 0 ? record->totalsize : 0;
        downloader_->download(record->url, path);
        sink_.onTransferRunning(true);
    } else if (downloader_->isPaused()) {
        downloader_->resume();
        sink_.onTransferRunning(true);
    } else {
        downloader_->pause();
        sink_.onTransferRunning(false);
        status = GamePaused;
    }
    games_.changeGameStatus(package_, status);
}

void GameInstallFlow::onProgress(int received, int total) {
    // The numbers are captured by value because the worker carries on with its transfer before the
    // main thread runs this.
    task_.post([this, received, total] { progress(received, total); });
}

void GameInstallFlow::onFinished(std::wstring path) {
    task_.post([this, path] { downloadFinished(path); });
}

void GameInstallFlow::onFailed() {
    task_.post([this] { downloadFailed(); });
}

// The downloader throttles its progress at the source; the game shows it at
// most once a second.
void GameInstallFlow::progress(int received, int total) {
    if (!shown_.update(received, total))
        return;
    if (received == total)
        logger::doLog(logger::kPerf, L"changGameProgress end package = %s, recv = %d, total = %d", package_.c_str(),
                      received, total);
    games_.setProgress(package_, received, total);
    sink_.onTransferProgress(received, total);
}

// The partial file stays: the game shows paused, so that the user's resume
// continues where the transfer stopped.
void GameInstallFlow::downloadFailed() {
    logger::doLog(logger::kError, L"game download failed package = %s", package_.c_str());
    sink_.onTransferRunning(false);
    games_.changeGameStatus(package_, GamePaused);
}

void GameInstallFlow::downloadFinished(const std::wstring& path) {
    logger::doLog(logger::kPerf, L"changGameProgress end package = %s, recv = %d, total = %d", package_.c_str(), 1, 1);
    // The byte counts give way to 1 of 1, the same mark of a complete APK that mainRecord sets for
    // an install.
    games_.setProgress(package_, 1, 1);
    sink_.onApkArrived();
    parseApk(path, false);
}

void GameInstallFlow::parseApk(const std::wstring& path, bool existing) {
    auto* manager = new ZPApkManager;
    // The callback holds a bare this, which may be gone by the time the APK is read. The weak
    // pointer is a separate local copy, so it can be tested before any member is touched.
    std::weak_ptr<bool> alive = alive_;
    bool started = manager->parseApk(
        path, [this, alive, path, existing](const std::wstring& package, const std::wstring& label,
                                            const std::wstring&, const std::wstring& activity) {
            // The game may have been removed while the APK was read.
            if (alive.expired())
                return;
            onApkParsed(path, existing, package, label, activity);
        });
    if (!started) {
        // The manager is deleted here only when the read did not start; after a successful start
        // the flow keeps no pointer to it.
        delete manager;
        apkUnreadable();
    }
}

void GameInstallFlow::onApkParsed(const std::wstring& path, bool existing, const std::wstring& package,
                                  const std::wstring& label, const std::wstring& activity) {
    if (package.empty()) {
        apkUnreadable();
        return;
    }
    // A different package name is logged but not adopted: the record stays under package_, the key
    // that later progress, status and delete calls use.
    if (package != package_)
        logger::doLog(logger::kError, L"apk package = %s differs from the game's package = %s", package.c_str(),
                      package_.c_str());
    activity_ = activity;
    if (existing) {
        games_.addGame(installingRecord(package_, label, path, activity));
        return;
    }
    games_.setActivity(package_, activity);
    install(path);
    games_.changeGameStatus(package_, GameInstalling);
}

// The game goes at once, APK included, not only once the user has seen why:
// its record would otherwise come back ready after a restart, with sizes 1
// and 1 and no usable APK.
void GameInstallFlow::apkUnreadable() {
    games_.delGame(package_, true);
    sink_.onApkUnreadable();
}

void GameInstallFlow::install(const std::wstring& path) {
    sink_.onInstallStarted();
    player_.installApk(path, package_);
}

void GameInstallFlow::installed() {
    // The record may have been deleted during the install, in which case the sink gets an empty
    // name.
    const GameRecord* record = games_.find(package_, 0);
    sink_.onInstallDone(record ? record->gamename : std::wstring());
    games_.changeGameStatus(package_, GameReady);
}

void GameInstallFlow::startLocalInstall(const std::wstring& package, const std::wstring& gamename,
                                        const std::wstring& apkPath, const std::wstring& activity) {
    // Has to come first, because install() passes package_ on to the player.
    setGame(package, activity);
    games_.addGame(installingRecord(package, gamename, apkPath, activity));
    install(apkPath);
    games_.changeGameStatus(package, GameInstalling);
}

void GameInstallFlow::stop() {
    // The downloader goes first so that it posts nothing new, then task_ ends what was already
    // posted, and resetting alive_ makes pending APK callbacks return early.
    downloader_.reset();
    task_.stop();
    alive_.reset();
}
