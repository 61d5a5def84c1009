/*
 * Draws one game tile and keeps its label, progress ring, download button and install animation in
 * step with the game's state. The work itself belongs to flow_, which is given the tile, and the
 * on... methods turn transfer and install events into changes of these controls. build() must
 * return true before anything is shown. After that, a tile starts from a stored record, a download
 * or a local APK. stop() ends the timer and the flow and makes notice answers that are still
 * pending harmless.
 */
#include "assistant/ui/tiles/ZPGameItemContainer.h"

#include <windows.h>

#include "assistant/ui/controls/ZPButtonMenu.h"
#include "assistant/ui/controls/ZPDownloadingControl.h"
#include "assistant/ui/controls/ZPImageControl.h"
#include "assistant/ui/controls/ZPLabelBtnControl.h"
#include "utility/log/logger.h"
#include "utility/thread/Runable.h"
#include "windowkit/UIButton.h"
#include "windowkit/UIDlgBuilder.h"

using utility::logger;

namespace {

const DWORD kWhite = 0xFFFFFFFF;
const DWORD kGrey = 0xFFAAAAAA;
// Both pictures use the same 24 by 24 rectangle, 26 to 50 across and 23 to 47 down, so one
// replaces the other in place.
const wchar_t kPauseImage[] = L"file='pause.png' dest='26,23,50,47'";
const wchar_t kContinueImage[] = L"file='continue.png' dest='26,23,50,47'";
const wchar_t kInstalling[] = L"正在安装";

// One decimal: a ratio of 0.456 gives "45.6%" and 1.0 gives "100.0%".
std::wstring percentText(double ratio) {
    wchar_t text[32] = {};
    swprintf(text, 32, L"%0.1f%%", ratio * 100.0);
    return text;
}

}  // namespace

// The flow receives a tile whose controls are not there yet; they are found only in build().
ZPGameItemContainer::ZPGameItemContainer(ZPGameModel& games, ZPPlayerModel& player)
    : flow_(games, player, *this) {}

ZPGameItemContainer::~ZPGameItemContainer() {
    // The install timer calls back into this object and must not outlive it.
    stop();
}

bool ZPGameItemContainer::build() {
    windowkit::CDialogBuilder builder;
    if (!builder.Create(L"gameitem.xml", nullptr, nullptr, this)) {
        logger::doLog(logger::kError, L"gameitem.xml not built");
        return false;
    }
    // The casts are unchecked: the layout has to create exactly these classes under these names.
    icon_ = static_cast<ZPImageControl*>(FindControlByName(L"gameIcon"));
    ring_ = static_cast<ZPDownloadingControl*>(FindControlByName(L"downloadingControl"));
    selectButton_ = static_cast<ZPButtonMenu*>(FindControlByName(L"btnSelected"));
    label_ = static_cast<ZPLabelBtnControl*>(FindControlByName(L"labelbtnGameName"));
    downloadButton_ = static_cast<ZPButtonMenu*>(FindControlByName(L"downloadBtn"));
    installing_ = FindControlByName(L"installingControl");
    // The other methods mostly use these pointers without a test, so a tile for which this is
    // false must not be filled.
    return icon_ && ring_ && selectButton_ && label_ && downloadButton_ && installing_;
}

// Passes on the current vmIndex_, so that must be set before this call for the buttons to carry
// the right instance.
void ZPGameItemContainer::storePackage(const std::wstring& package) {
    selectButton_->setPackage(package);
    selectButton_->setInstanceIndex(vmIndex_);
    downloadButton_->setPackage(package);
    downloadButton_->setInstanceIndex(vmIndex_);
    label_->setPackage(package);
}

bool ZPGameItemContainer::owns(const windowkit::CControlUI* control) const {
    // The null test comes first, as a null control would otherwise match the members that are null
    // before build().
    return control && (control == label_ || control == selectButton_ || control == downloadButton_);
}

int ZPGameItemContainer::labelMode() const {
    return label_ ? label_->state() : LabelReady;
}

void ZPGameItemContainer::setLabel(int mode, const std::wstring& text) {
    label_->setState(mode);
    if (windowkit::CLabelUI* name = label_->nameLabel()) {
        name->SetText(text);
        // Grey marks the busy modes; ready and not downloaded are white.
        name->SetTextColor(mode == LabelProgress || mode == LabelInstalling ? kGrey : kWhite);
    }
    // Only LabelNotDownloaded offers the installation; every other mode, the busy ones included,
    // gets the start text.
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
    // During a transfer the pause picture is set for the hot and pushed states only, whereas a
    // paused tile has the continue picture in all of them.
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
    flow_.setGame(record.package, record.activity);
    // Set before storePackage(), which copies the index into the buttons.
    vmIndex_ = record.vmIndex;
    storePackage(record.package);
    icon_->setImage(record.iconUrl, record.package);
    // The ready look is the starting point; the checks below replace it when the game is not
    // downloaded or incomplete.
    setLabel(LabelReady, record.gamename);
    if (!record.downloaded) {
        setLabel(LabelNotDownloaded, record.gamename);
        return;
    }
    // Only a positive total that has arrived whole is ready: a record that
    // never learnt its size (-1 of -1) is an unfinished download.
    if (record.totalsize > 0 && record.recvsize >= record.totalsize)
        return;
    // With 512 of 2048 bytes the ratio is 0.25, the label "25.0%" and the ring a quarter of
    // kComplete. The cast avoids an integer division, which would give 0 for each unfinished
    // download. An unknown total or a received size that is not positive counts as 0.
    const double ratio = record.totalsize > 0 && record.recvsize > 0
                             ? static_cast<double>(record.recvsize) / record.totalsize
                             : 0.0;
    setLabel(LabelProgress, record.totalsize > 0 ? percentText(ratio) : L"0%");
    // An unfinished download from an earlier run appears paused, with the picture for continuing
    // it.
    showPausedImages();
    showRing(true, static_cast<int>(ratio * ZPDownloadingControl::kComplete));
}

// The tile is reset to 0% before the flow starts, so that an event the flow reports at once is not
// overwritten by the starting look.
void ZPGameItemContainer::startDownload(const std::wstring& package, const std::wstring& gamename,
                                        const std::wstring& url, const std::wstring& iconUrl,
                                        const std::wstring& gameid) {
    storePackage(package);
    setLabel(LabelProgress, L"0%");
    showDownloadingImages();
    showRing(true, 0);
    icon_->setImage(iconUrl, package);
    flow_.startDownload(package, gamename, url, iconUrl, gameid);
}

void ZPGameItemContainer::toggleDownload() {
    flow_.toggleDownload();
}

void ZPGameItemContainer::startLocalInstall(const std::wstring& package, const std::wstring& gamename,
                                            const std::wstring& apkPath, const std::wstring& activity) {
    storePackage(package);
    icon_->setImage(std::wstring(), package);
    flow_.startLocalInstall(package, gamename, apkPath, activity);
}

void ZPGameItemContainer::showDownloadStarting() {
    setLabel(LabelProgress, L"0%");
    showDownloadButton(true, std::wstring(), std::wstring());
    showRing(true, 0);
}

// The destructor calls this again after an explicit stop, so each step has to tolerate a second
// call.
void ZPGameItemContainer::stop() {
    installTimer_.killTimer();
    flow_.stop();
    // Expires the weak pointers held by open notices, whose answers then do nothing.
    alive_.reset();
}

void ZPGameItemContainer::onTransferProgress(int received, int total) {
    // A total that is zero or negative shows as 0.0% and avoids a division by zero.
    const double ratio = total > 0 ? static_cast<double>(received) / total : 0.0;
    // Sets only the state and, below, the text; the colour and the start button's text stay as the
    // last setLabel() left them.
    label_->setState(LabelProgress);
    if (windowkit::CLabelUI* name = label_->nameLabel())
        name->SetText(percentText(ratio));
    showRing(true, static_cast<int>(ratio * ZPDownloadingControl::kComplete));
}

void ZPGameItemContainer::onTransferRunning(bool running) {
    if (running)
        showDownloadingImages();
    else
        showPausedImages();
}

void ZPGameItemContainer::onApkArrived() {
    setLabel(LabelInstalling, kInstalling);
    showDownloadButton(true, std::wstring(), std::wstring());
    // The ring is full because the whole file is here; onInstallStarted() sets it back to zero.
    showRing(true, ZPDownloadingControl::kComplete);
}

void ZPGameItemContainer::onInstallStarted() {
    setLabel(LabelInstalling, kInstalling);
    // Restarts the sequence, so each installation begins with picture 1, shown by the direct call
    // before the timer's first tick.
    installFrame_ = 0;
    nextInstallFrame();
    installTimer_.setTimer(kInstallFrameMs, newRunable(this, &ZPGameItemContainer::nextInstallFrame));
    installing_->SetVisible(true);
    showRing(true, 0);
    showDownloadButton(true, std::wstring(), std::wstring());
}

void ZPGameItemContainer::nextInstallFrame() {
    // Runs from 1 to 9 and then back to 1.
    installFrame_ = installFrame_ % 9 + 1;
    installing_->SetBkImage(L"loadingicon/ad_loading0" + std::to_wstring(installFrame_) + L".png");
}

void ZPGameItemContainer::onInstallDone(const std::wstring& gamename) {
    setLabel(LabelReady, gamename);
    showDownloadButton(false, std::wstring(), std::wstring());
    ring_->SetVisible(false);
    // Without this the timer would go on changing the picture of a hidden control.
    installTimer_.killTimer();
    installing_->SetVisible(false);
}

// The user may answer after the tile is gone, so the handler captures no this, only copies of the
// package and the callback and a weak pointer to alive_. It calls the removal only while that
// pointer is still valid. Because the callback is a copy, it also survives a removal that destroys
// the tile during the call. With no notice set, nothing is removed.
void ZPGameItemContainer::onApkUnreadable() {
    if (!notice)
        return;
    std::weak_ptr<bool> alive = alive_;
    const std::wstring package = flow_.package();
    auto remove = onRemove;
    notice(L"apk文件解析错误！", L"提示", [alive, remove, package] {
        if (!alive.expired() && remove)
            remove(package);
    });
}
