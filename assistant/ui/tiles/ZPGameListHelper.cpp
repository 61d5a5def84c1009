/*
 * Keeps the order of the games on the page apart from the tiles that show them: order_ lists the
 * packages by position, tiles_ holds the tiles that exist now. Building, scrolling and removing
 * compute which positions are in view and make missing tiles from the game records. A tile that
 * scrolls away idle is dropped while its package keeps its place, so a later scroll or click can
 * make it again. Clicks, downloads and install results arrive by package, find or make the tile,
 * and pass the action to it or to the player. Changes to order_ are followed by layout(), since a
 * position decides a cell.
 */
#include "assistant/ui/tiles/ZPGameListHelper.h"

#include <algorithm>
#include <set>

#include "assistant/emulator/IPlayerCore.h"
#include "assistant/emulator/InstallReasons.h"
#include "assistant/emulator/ZPPlayerModel.h"
#include "assistant/games/ZPGameModel.h"
#include "assistant/ui/controls/ZPLabelBtnControl.h"
#include "utility/log/logger.h"
#include "utility/system/ufile.h"
#include "windowkit/UIContainer.h"

using utility::logger;

ZPGameListHelper::ZPGameListHelper(ZPGameModel& games, ZPPlayerModel& player) : games_(games), player_(player) {}

// The tiles belong to the list control, which the window deletes; they are
// stopped here so that no download outlives the page.
ZPGameListHelper::~ZPGameListHelper() {
    // The callback captures this, so it is taken off the page before the helper goes.
    if (page_)
        page_->SetScrollCallback(nullptr);
    for (auto& entry : tiles_)
        entry.second->stop();
}

// Must run before tiles can be made, because createTile() gives up without list_. notice should be
// set earlier still: each tile gets a copy of it when it is made.
void ZPGameListHelper::buildFromLibrary(windowkit::CContainerUI* pageContainer) {
    page_ = pageContainer;
    list_ = page_ ? static_cast<windowkit::CContainerUI*>(page_->FindControlByName(L"gameList")) : nullptr;
    addTile_ = page_ ? page_->FindControlByName(L"gameItemAddLayout") : nullptr;
    if (!list_ || !addTile_) {
        logger::doLog(logger::kError, L"game list controls missing");
        return;
    }
    // A package that occurs more than once among the records gets one place, that of its first
    // record.
    std::set<std::wstring> seen;
    for (const GameRecord& record : games_.mainGames()) {
        if (seen.insert(record.package).second)
            order_.push_back(record.package);
    }
    // No tile exists yet on the first build, so this places only the "add game" tile and gives the
    // list its full height for scrolling.
    layout();
    page_->SetScrollCallback([this] {
        showTilesInView();
        releaseTask_.post([this] { releaseTilesOutOfView(); });
    });
    showTilesInView();
}

ZPGameItemContainer* ZPGameListHelper::tile(const std::wstring& package) const {
    auto it = tiles_.find(package);
    return it == tiles_.end() ? nullptr : it->second;
}

// Needs both a place in order_ and a record to make a tile, and returns null when either is
// missing. A tile that already exists is returned without looking at the record, so callers still
// check the record for null.
ZPGameItemContainer* ZPGameListHelper::ensureTile(const std::wstring& package) {
    if (ZPGameItemContainer* made = tile(package))
        return made;
    const int index = indexOf(package);
    const GameRecord* record = games_.find(package, 0);
    if (index < 0 || !record)
        return nullptr;
    ZPGameItemContainer* made = createTile(package, index);
    if (made)
        made->initFromRecord(*record);
    return made;
}

int ZPGameListHelper::indexOf(const std::wstring& package) const {
    for (size_t i = 0; i < order_.size(); ++i) {
        if (order_[i] == package)
            return static_cast<int>(i);
    }
    return -1;
}

ZPGameItemContainer* ZPGameListHelper::tileOwning(const windowkit::CControlUI* control) const {
    for (const auto& entry : tiles_) {
        if (entry.second->owns(control))
            return entry.second;
    }
    return nullptr;
}

// Makes an empty tile and registers it in tiles_; the caller fills it from a record, a download or
// a local APK. It leaves order_ alone, so index must be the place the package has or is about to
// get.
ZPGameItemContainer* ZPGameListHelper::createTile(const std::wstring& package, int index) {
    if (!list_)
        return nullptr;
    auto* tile = new ZPGameItemContainer(games_, player_);
    if (!tile->build()) {
        delete tile;
        return nullptr;
    }
    tile->notice = notice;
    tile->onRemove = [this](const std::wstring& removed) {
        removeTile(removed);
        const std::wstring apk = games_.apkPath(removed);
        if (!apk.empty())
            utility::ufile::removeFile(apk);
    };
    tile->label()->setClickCallback([this, tile] { select(tile); });
    list_->AddAt(tile, list_->GetCount() - 1);  // before the "add game" tile
    tiles_[package] = tile;
    place(tile, index);
    return tile;
}

// Turns a position into a cell, row by row. Index 8 is column 2 of row 1: left 240, top 130, right
// 346, bottom 240. The cell is larger than the tile, which leaves the gaps between tiles.
void ZPGameListHelper::place(windowkit::CControlUI* item, int index) {
    const int left = (index % kColumns) * kCellWidth;
    const int top = (index / kColumns) * kCellHeight;
    item->SetFloat(true);
    item->SetFloatPos(RECT{left, top, left + kTileWidth, top + kTileHeight});
}

void ZPGameListHelper::layout() {
    for (size_t i = 0; i < order_.size(); ++i) {
        if (ZPGameItemContainer* made = tile(order_[i]))
            place(made, static_cast<int>(i));
    }
    place(addTile_, tileCount());
    // The "add game" tile counts as position tileCount(), so its row sets the height. With 12
    // games it stands alone in row 2, and the list is 2 * 130 + 110 = 370 high.
    list_->SetFixedHeight((tileCount() / kColumns) * kCellHeight + kTileHeight);
    list_->NeedUpdate();
}

void ZPGameListHelper::rangeInView(int& first, int& end) const {
    const RECT& pos = page_->GetPos();
    const RECT& floatPos = page_->GetFloatPos();
    // Before the first layout the page has only the size its layout gives.
    int height = pos.bottom - pos.top;
    if (height <= 0)
        height = floatPos.bottom - floatPos.top;
    if (height <= 0)
        height = page_->GetFixedHeight();
    // Whole rows are taken, including those partly visible. Scrolled to 300 with a height of 400,
    // first is 300 / 130 * 6 = 12 and end is (700 / 130 + 1) * 6 = 36, cut to the number of games.
    // If first is not below end, the range is empty.
    const int top = page_->GetScrollPos().cy;
    first = top / kCellHeight * kColumns;
    end = std::min(tileCount(), ((top + height) / kCellHeight + 1) * kColumns);
}

void ZPGameListHelper::showTilesInView() {
    if (!list_)
        return;
    int first = 0, end = 0;
    rangeInView(first, end);
    for (int i = first; i < end; ++i)
        ensureTile(order_[i]);
}

// A tile at work stays: its download, install or selection lives in it.
void ZPGameListHelper::releaseTilesOutOfView() {
    if (!list_)
        return;
    int first = 0, end = 0;
    rangeInView(first, end);
    for (auto it = tiles_.begin(); it != tiles_.end();) {
        ZPGameItemContainer* made = it->second;
        const int index = indexOf(it->first);
        const bool idle = !made->selected() && !made->downloader() &&
                          made->labelMode() != ZPGameItemContainer::LabelInstalling;
        if ((index >= first && index < end) || !idle) {
            ++it;
            continue;
        }
        // The entry leaves the map before the tile is stopped and removed, so lookups no longer
        // find it and the loop already holds the next iterator. order_ keeps the package.
        it = tiles_.erase(it);
        made->stop();
        list_->Remove(made);
    }
}

void ZPGameListHelper::select(ZPGameItemContainer* tile) {
    clearSelection();
    tile->setSelected(true);
    if (onGameSelected)
        onGameSelected(tile->package());
}

// Searching the existing tiles is enough, because a selected tile is not released when it scrolls
// out of view.
ZPGameItemContainer* ZPGameListHelper::selectedTile() const {
    for (const auto& entry : tiles_) {
        if (entry.second->selected())
            return entry.second;
    }
    return nullptr;
}

void ZPGameListHelper::clearSelection() {
    for (auto& entry : tiles_)
        entry.second->setSelected(false);
}

// False does not mean failure alone: it is also the answer when the game was already listed and
// its download was resumed or left as it was.
bool ZPGameListHelper::addDownloadTile(const std::wstring& package, const std::wstring& gamename,
                                       const std::wstring& url, const std::wstring& iconUrl,
                                       const std::wstring& gameid) {
    ZPGameItemContainer* existing = ensureTile(package);
    if (!existing) {
        ZPGameItemContainer* made = appendTile(package);
        if (!made)
            return false;
        made->startDownload(package, gamename, url, iconUrl, gameid);
        games_.changeGameStatus(package, GameDownloading);
        return true;
    }
    // A game that is installing or ready has its APK: the page learns where
    // it stands, and nothing is fetched again.
    const GameRecord* record = games_.find(package, 0);
    if (record && record->status != GameDownloading && record->status != GamePaused) {
        games_.changeGameStatus(package, record->status);
        return false;
    }
    // A running download is left alone, since toggling it would pause it.
    if (!existing->downloader() || existing->downloader()->isPaused())
        existing->toggleDownload();
    games_.changeGameStatus(package, GameDownloading);
    return false;
}

bool ZPGameListHelper::addLocalApkTile(const std::wstring& package, const std::wstring& gamename,
                                       const std::wstring& apkPath, const std::wstring& activity) {
    ZPGameItemContainer* made = appendTile(package);
    if (!made)
        return false;
    made->startLocalInstall(package, gamename, apkPath, activity);
    return true;
}

// A game new to the list gets the last place; none when it is listed already.
ZPGameItemContainer* ZPGameListHelper::appendTile(const std::wstring& package) {
    if (indexOf(package) >= 0)
        return nullptr;
    // The count before the push is the new game's index. order_ grows only once the tile exists,
    // so a failed build leaves no empty place behind.
    ZPGameItemContainer* made = createTile(package, tileCount());
    if (!made)
        return nullptr;
    order_.push_back(package);
    layout();
    return made;
}

// Takes the game off the page without reporting a status. Every later game moves up one place, so
// the tiles are laid out again and a game that moved into view gets its tile.
void ZPGameListHelper::removeTileOnly(const std::wstring& package) {
    const int index = indexOf(package);
    if (index < 0)
        return;
    order_.erase(order_.begin() + index);
    auto it = tiles_.find(package);
    if (it != tiles_.end()) {
        ZPGameItemContainer* removed = it->second;
        tiles_.erase(it);
        removed->stop();
        list_->Remove(removed);
    }
    layout();
    showTilesInView();
}

void ZPGameListHelper::removeTile(const std::wstring& package) {
    removeTileOnly(package);
    games_.changeGameStatus(package, GameNone);
}

void ZPGameListHelper::startPreRegistered(const std::wstring& package) {
    if (ZPGameItemContainer* found = ensureTile(package)) {
        found->showDownloadStarting();
        found->toggleDownload();
    }
}

void ZPGameListHelper::onTileClick(const std::wstring& package) {
    ZPGameItemContainer* found = ensureTile(package);
    if (!found) {
        logger::doLog(logger::kPerf, L"not exsit package = %s", package.c_str());
        return;
    }
    const GameRecord* record = games_.find(package, 0);
    if (record && record->status == GameDownloading) {
        found->toggleDownload();
        return;
    }
    player_.runApp(found->vmIndex(), package, found->activity());
}

void ZPGameListHelper::onDownloadButtonClick(const std::wstring& package) {
    ZPGameItemContainer* found = ensureTile(package);
    if (!found) {
        logger::doLog(logger::kPerf, L"not exsit package = %s", package.c_str());
        return;
    }
    found->toggleDownload();
}

// A result for a game that is already ready is ignored. A failure is retried at most once, and
// only when the player gave no reason and is running; otherwise the user is told.
void ZPGameListHelper::onInstallResult(const std::wstring& package, bool ok) {
    ZPGameItemContainer* found = ensureTile(package);
    if (!found)
        return;
    const GameRecord* record = games_.find(package, 0);
    if (record && record->status == GameReady)
        return;
    if (ok) {
        found->onInstalled();
        return;
    }
    // A refusal with a reason would only be repeated.
    IPlayerCore* driver = player_.driver();
    if (record && player_.installFailure(package).empty() && !found->flow().installRetried() && driver &&
        driver->playerRunning(0)) {
        // Marked before the new attempt, so that a second failure goes on to the notice instead of
        // looping.
        found->flow().setInstallRetried();
        logger::doLog(logger::kPerf, L"install apk failed, but try");
        driver->startPlayer(0);
        player_.installApk(games_.apkPath(package), package);
        return;
    }
    // Ends the install display although the install failed; the game stays on the page until the
    // notice is confirmed.
    found->onInstalled();
    showInstallFailure(package);
}

void ZPGameListHelper::showInstallFailure(const std::wstring& package) {
    const GameRecord* record = games_.find(package, 0);
    const std::wstring name = record ? record->gamename : package;
    const std::wstring apk = games_.apkPath(package);
    const bool apkThere = !apk.empty() && utility::ufile::pathFileExist(apk);
    // The game centre is suggested only when the APK is still on disk and the name lacks "辅助";
    // otherwise the text blames security software. failureMessage() receives this as its generic
    // text, along with the player's reason.
    const std::wstring generic = L"【" + name +
                                 (apkThere && name.find(L"辅助") == std::wstring::npos
                                      ? L"】安装失败！请尝试从【澄枫游戏中心】安装。"
                                      : L"】安装失败！请尝试退出相关安全软件（如360、电脑管家等）后重新安装。");
    const std::wstring text = installreasons::failureMessage(name, player_.installFailure(package), generic);
    if (!notice)
        return;
    // package is captured by value because the confirmation may come after this call has returned.
    notice(text, L"出错提示", [this, package] {
        games_.delGame(package, false);
        // Brought to the front for the removal, so the change is seen.
        if (owner)
            SetWindowPos(owner, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        removeTileOnly(package);
        if (owner)
            SetWindowPos(owner, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        // order_ is tested rather than tiles_, since games out of view have no tile but still
        // count.
        if (order_.empty()) {
            if (list_)
                list_->SetVisible(false);
            if (onListEmpty)
                onListEmpty();
        }
    });
}
