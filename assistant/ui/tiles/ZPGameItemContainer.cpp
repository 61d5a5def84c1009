#include "assistant/ui/tiles/ZPGameItemContainer.h"

#include <windows.h>

#include "assistant/emulator/ZPApkManager.h"
#include "assistant/emulator/ZPPlayerModel.h"
#include "assistant/games/ZPGameModel.h"
#include "assistant/ui/controls/ZPButtonMenu.h"
#include "assistant/ui/controls/ZPDownloadingControl.h"
#include "assistant/ui/controls/ZPImageControl.h"
#include "assistant/ui/controls/ZPLabelBtnControl.h"
#include "utility/log/logger.h"
#include "utility/system/ufile.h"
#include "utility/thread/Runable.h"
#include "windowkit/UIButton.h"
#include "windowkit/UIDlgBuilder.h"

using utility::logger;

namespace {

const DWORD kWhite = 0xFFFFFFFF;
const DWORD kGrey = 0xFFAAAAAA;
const wchar_t kPauseImage[] = L"file='pause.png' dest='26,23,50,47'";
const wchar_t kContinueImage[] = L"file='continue.png' dest='26,23,50,47'";
const wchar_t kInstalling[] = L"正在安装";

std::wstring percentText(double ratio) {
    wchar_t text[32] = {};
    swprintf(text, 32, L"%0.1f%%", ratio * 100.0);
    return text;
}

// A main-instance record of a game whose complete APK is being installed.
GameRecord installingRecord(const std::wstring& package, const std::wstring& gamename, const std::wstring& apkPath,
                            const std::wstring& activity) {
    GameRecord record;
    record.activity = activity;
    record.package = package;
    record.gamename = gamename;
    record.apkpath = apkPath;
    record.vmIndex = 0;
    record.status = GameInstalling;
    record.recvsize = record.totalsize = 1;
    record.downloaded = true;
    return record;
}

}  // namespace

ZPGameItemContainer::ZPGameItemContainer(ZPGameModel& games, ZPPlayerModel& player)
    : games_(games), player_(player) {}

ZPGameItemContainer::~ZPGameItemContainer() {
    stop();
}

bool ZPGameItemContainer::build() {
    windowkit::CDialogBuilder builder;
    if (!builder.Create(L"gameitem.xml", nullptr, nullptr, this)) {
        logger::doLog(logger::kError, L"gameitem.xml not built");
        return false;
    }
    icon_ = static_cast<ZPImageControl*>(FindControlByName(L"gameIcon"));
    ring_ = static_cast<ZPDownloadingControl*>(FindControlByName(L"downloadingControl"));
    selectButton_ = static_cast<ZPButtonMenu*>(FindControlByName(L"btnSelected"));
    label_ = static_cast<ZPLabelBtnControl*>(FindControlByName(L"labelbtnGameName"));
    downloadButton_ = static_cast<ZPButtonMenu*>(FindControlByName(L"downloadBtn"));
    installing_ = FindControlByName(L"installingControl");
    return icon_ && ring_ && selectButton_ && label_ && downloadButton_ && installing_;
}

void ZPGameItemContainer::storePackage(const std::wstring& package) {
    package_ = package;
    selectButton_->setPackage(package);
    selectButton_->setInstanceIndex(vmIndex_);
    downloadButton_->setPackage(package);
    downloadButton_->setInstanceIndex(vmIndex_);
    label_->setPackage(package);
}

bool ZPGameItemContainer::owns(const windowkit::CControlUI* control) const {
    return control && (control == label_ || control == selectButton_ || control == downloadButton_);
}

int ZPGameItemContainer::labelMode() const {
    return label_ ? label_->state() : LabelReady;
}

void ZPGameItemContainer::setLabel(int mode, const std::wstring& text) {
    label_->setState(mode);
    if (windowkit::CLabelUI* name = label_->nameLabel()) {
        name->SetText(text);
        name->SetTextColor(mode == LabelProgress || mode == LabelInstalling ? kGrey : kWhite);
    }
    if (windowkit::CButtonUI* start = label_->startButton())
        start->SetText(mode == LabelNotDownloaded ? L"安装" : L"启动");
    Invalidate();
}

void ZPGameItemContainer::showDownloadButton(bool shown, const std::wstring& normal, const std::wstring& hot) {
    downloadButton_->SetNormalImage(normal);
    downloadButton_->SetHotImage(hot);
    downloadButton_->SetPushedImage(hot);
    downloadButton_->SetVisible(shown);
}

void ZPGameItemContainer::showDownloadingImages() {
    showDownloadButton(true, std::wstring(), kPauseImage);
}

void ZPGameItemContainer::showPausedImages() {
    showDownloadButton(true, kContinueImage, kContinueImage);
}

void ZPGameItemContainer::showRing(bool shown, int progress) {
    ring_->setProgress(progress);
    ring_->SetVisible(shown);
    ring_->Invalidate();
}

void ZPGameItemContainer::setSelected(bool selected) {
    selected_ = selected;
    selectButton_->SetVisible(selected);
}

void ZPGameItemContainer::initFromRecord(const GameRecord& record) {
    activity_ = record.activity;
    vmIndex_ = record.vmIndex;
    storePackage(record.package);
    icon_->setImage(record.iconUrl, record.package);
    setLabel(LabelReady, record.gamename);
    if (!record.downloaded) {
        setLabel(LabelNotDownloaded, record.gamename);
        return;
    }
    // Only a positive total that has arrived whole is ready: a record that
    // never learnt its size (-1 of -1) is an unfinished download.
    if (record.totalsize > 0 && record.recvsize >= record.totalsize)
        return;
    const double ratio = record.totalsize > 0 && record.recvsize > 0
                             ? static_cast<double>(record.recvsize) / record.totalsize
                             : 0.0;
    setLabel(LabelProgress, record.totalsize > 0 ? percentText(ratio) : L"0%");
    showPausedImages();
    showRing(true, static_cast<int>(ratio * ZPDownloadingControl::kComplete));
}

std::wstring ZPGameItemContainer::apkTarget() const {
    return games_.apkPath(package_);
}

void ZPGameItemContainer::startDownload(const std::wstring& package, const std::wstring& gamename,
                                        const std::wstring& url, const std::wstring& iconUrl,
                                        const std::wstring& gameid) {
    storePackage(package);
    GameRecord record;
    record.package = package;
    record.gamename = gamename;
    record.gameid = gameid;
    record.iconUrl = iconUrl;
    record.vmIndex = 0;
    record.downloaded = true;

    setLabel(LabelProgress, L"0%");
    showDownloadingImages();
    showRing(true, 0);
    icon_->setImage(iconUrl, package);

    const std::wstring path = games_.apkPath(package.empty() ? gamename : package);
    if (!path.empty() && utility::ufile::pathFileExist(path)) {
        setLabel(LabelInstalling, kInstalling);
        showDownloadButton(true, std::wstring(), std::wstring());
        // The record is added once the file shows what it holds.
        installApk(path);
        parseApk(path, true);
        return;
    }
    record.recvsize = record.totalsize = 0;
    record.status = GameDownloading;
    record.url = url;
    record.apkpath = path;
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
        downloader_->expectedSize = 0;
    }
    downloader_->download(url, path);
}

void ZPGameItemContainer::toggleDownload() {
    GameRecord* record = games_.find(package_, 0);
    if (!record || (record->status != GameDownloading && record->status != GamePaused))
        return;
    int status = GameDownloading;
    if (!downloader_) {
        std::wstring path = apkTarget();
        if (record->apkpath != path)
            logger::doLog(logger::kError, L"apkpath %s of package = %s replaced by %s", record->apkpath.c_str(),
                          package_.c_str(), path.c_str());
        if (path.empty())
            return;
        downloader_ = std::make_unique<ZPDownloader>(this);
        downloader_->expectedSize = record->totalsize > 0 ? record->totalsize : 0;
        downloader_->download(record->url, path);
        showDownloadingImages();
    } else if (downloader_->isPaused()) {
        downloader_->resume();
        showDownloadingImages();
    } else {
        downloader_->pause();
        showPausedImages();
        status = GamePaused;
    }
    games_.changeGameStatus(package_, status);
}

// The downloader throttles its progress at the source; the tile shows it at
// most once a second (showProgress).
void ZPGameItemContainer::onProgress(int received, int total) {
    task_.post([this, received, total] { showProgress(received, total); });
}

void ZPGameItemContainer::onFailed() {
    task_.post([this] { onDownloadFailed(); });
}

// The partial file stays: the tile shows the game paused, so that the user's
// resume continues where the transfer stopped.
void ZPGameItemContainer::onDownloadFailed() {
    logger::doLog(logger::kError, L"game download failed package = %s", package_.c_str());
    showPausedImages();
    games_.changeGameStatus(package_, GamePaused);
}

void ZPGameItemContainer::showProgress(int received, int total) {
    const DWORD now = GetTickCount();
    const bool last = received == total;
    if (!last && lastProgressShow_ != 0 && now - lastProgressShow_ < kProgressIntervalMs)
        return;
    lastProgressShow_ = now;
    const double ratio = total > 0 ? static_cast<double>(received) / total : 0.0;
    label_->setState(LabelProgress);
    if (windowkit::CLabelUI* name = label_->nameLabel())
        name->SetText(percentText(ratio));
    showRing(true, static_cast<int>(ratio * ZPDownloadingControl::kComplete));
    if (last)
        logger::doLog(logger::kPerf, L"changGameProgress end package = %s, recv = %d, total = %d", package_.c_str(), received,
                      total);
    if (GameRecord* record = games_.find(package_, 0)) {
        record->recvsize = received;
        record->totalsize = total;
    }
}

void ZPGameItemContainer::onFinished(std::wstring path) {
    task_.post([this, path] { onDownloadFinished(path); });
}

void ZPGameItemContainer::onDownloadFinished(std::wstring path) {
    logger::doLog(logger::kPerf, L"changGameProgress end package = %s, recv = %d, total = %d", package_.c_str(), 1, 1);
    if (GameRecord* record = games_.find(package_, 0))
        record->recvsize = record->totalsize = 1;
    setLabel(LabelInstalling, kInstalling);
    showDownloadButton(true, std::wstring(), std::wstring());
    showRing(true, ZPDownloadingControl::kComplete);
    parseApk(path, false);
}

void ZPGameItemContainer::parseApk(const std::wstring& path, bool existing) {
    auto* manager = new ZPApkManager;
    std::weak_ptr<bool> alive = alive_;
    bool started = manager->parseApk(
        path, [this, alive, path, existing](const std::wstring& package, const std::wstring& label,
                                            const std::wstring&, const std::wstring& activity) {
            // The tile may have been deleted while the APK was read.
            if (alive.expired())
                return;
            onApkParsed(path, existing, package, label, activity);
        });
    if (!started) {
        delete manager;
        showParseError();
    }
}

void ZPGameItemContainer::onApkParsed(const std::wstring& path, bool existing, const std::wstring& package,
                                      const std::wstring& label, const std::wstring& activity) {
    if (package.empty()) {
        showParseError();
        return;
    }
    if (package != package_)
        logger::doLog(logger::kError, L"apk package = %s differs from the game's package = %s", package.c_str(),
                      package_.c_str());
    activity_ = activity;
    if (existing) {
        games_.addGame(installingRecord(package_, label, path, activity));
        return;
    }
    if (GameRecord* record = games_.find(package_, 0))
        record->activity = activity;
    installApk(path);
    games_.changeGameStatus(package_, GameInstalling);
}

void ZPGameItemContainer::showParseError() {
    // The game goes at once, APK included, not only once the notice is
    // confirmed: its record would otherwise come back ready after a restart,
    // with sizes 1 and 1 and no usable APK.
    games_.delGame(package_, true);
    if (!notice)
        return;
    std::weak_ptr<bool> alive = alive_;
    const std::wstring package = package_;
    auto remove = onRemove;
    notice(L"apk文件解析错误！", L"提示", [alive, remove, package] {
        if (!alive.expired() && remove)
            remove(package);
    });
}

void ZPGameItemContainer::installApk(const std::wstring& path) {
    installFrame_ = 0;
    nextInstallFrame();
    installTimer_.setTimer(kInstallFrameMs, newRunable(this, &ZPGameItemContainer::nextInstallFrame));
    installing_->SetVisible(true);
    showRing(true, 0);
    showDownloadButton(true, std::wstring(), std::wstring());
    player_.installApk(path, package_);
}

void ZPGameItemContainer::nextInstallFrame() {
    installFrame_ = installFrame_ % 9 + 1;
    installing_->SetBkImage(L"loadingicon/ad_loading0" + std::to_wstring(installFrame_) + L".png");
}

void ZPGameItemContainer::onInstalled() {
    const GameRecord* record = games_.find(package_, 0);
    setLabel(LabelReady, record ? record->gamename : std::wstring());
    showDownloadButton(false, std::wstring(), std::wstring());
    ring_->SetVisible(false);
    games_.changeGameStatus(package_, GameReady);
    installTimer_.killTimer();
    installing_->SetVisible(false);
}

void ZPGameItemContainer::startLocalInstall(const std::wstring& package, const std::wstring& gamename,
                                            const std::wstring& apkPath, const std::wstring& activity) {
    activity_ = activity;
    storePackage(package);
    icon_->setImage(std::wstring(), package);
    setLabel(LabelInstalling, kInstalling);
    games_.addGame(installingRecord(package, gamename, apkPath, activity));
    installApk(apkPath);
    games_.changeGameStatus(package, GameInstalling);
}

void ZPGameItemContainer::showDownloadStarting() {
    setLabel(LabelProgress, L"0%");
    showDownloadButton(true, std::wstring(), std::wstring());
    showRing(true, 0);
}

void ZPGameItemContainer::stop() {
    installTimer_.killTimer();
    downloader_.reset();
    task_.stop();
    alive_.reset();
}
