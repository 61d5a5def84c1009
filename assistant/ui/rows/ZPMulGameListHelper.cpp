/*
 * Lists the copies of one game and carries out the actions of their rows. The game model is the
 * source of truth: actions change it and then rebuild the list or update the row from it. Creating
 * an instance is asynchronous: addCopy() starts it together with the animation, and
 * onPlayerAdded() ends the animation and shows the result. Two timers call back into this object,
 * one for the animation frames and one for a delayed scroll.
 */
#include "assistant/ui/rows/ZPMulGameListHelper.h"

#include "assistant/emulator/IPlayerCore.h"
#include "assistant/emulator/ZPPlayerModel.h"
#include "assistant/games/ZPGameModel.h"
#include "assistant/ui/rows/ListRows.h"
#include "assistant/ui/rows/ZPMulGameItem.h"
#include "utility/log/logger.h"
#include "utility/thread/Runable.h"
#include "windowkit/UIList.h"

using utility::logger;

ZPMulGameListHelper::ZPMulGameListHelper(ZPGameModel& games, ZPPlayerModel& player)
    : games_(games), player_(player) {}

ZPMulGameListHelper::~ZPMulGameListHelper() {
    // Both timers call methods of this object, so they must be stopped before it goes away.
    animation_.killTimer();
    scroll_.killTimer();
}

void ZPMulGameListHelper::bind(windowkit::CListUI* list, windowkit::CControlUI* loading,
                               windowkit::CControlUI* addButton) {
    list_ = list;
    loading_ = loading;
    addButton_ = addButton;
}

// Rebuilds all rows, so row pointers taken before this call must not be used after it. Without a
// bound list only the package is remembered and the records stay empty.
void ZPMulGameListHelper::refresh(const std::wstring& package, bool toEnd) {
    records_.clear();
    // A scroll still pending from an earlier refresh must not move the new list.
    scroll_.killTimer();
    package_ = package;
    if (!list_)
        return;
    records_ = games_.gamesOfPackage(package);
    list_->RemoveAll();
    for (const GameRecord& record : records_) {
        auto* row = new ZPMulGameItem;
        // A layout that fails once ends the filling; rows already added stay, and no scroll is
        // scheduled.
        if (!row->build()) {
            delete row;
            return;
        }
        list_->Add(row);
        row->setItem(package, record.vmIndex, record.gamename);
    }
    if (toEnd && !scroll_.running())
        scroll_.setTimer(kScrollDelayMs, newRunable(this, &ZPMulGameListHelper::scrollToEnd));
}

// The list clamps the position, which shows the last rows.
void ZPMulGameListHelper::scrollToEnd() {
    if (list_) {
        const SIZE range = list_->GetScrollRange();
        list_->SetScrollPos(SIZE{range.cx, range.cy + 8888});
    }
    // The timer repeats until it is killed, so this makes the scroll happen once.
    scroll_.killTimer();
}

void ZPMulGameListHelper::showAddingAnimation() {
    if (loading_)
        loading_->SetVisible(true);
    if (addButton_)
        addButton_->SetEnabled(false);
    animation_.setTimer(kFrameMs, newRunable(this, &ZPMulGameListHelper::nextFrame));
    // Shows a picture at once instead of after the first kFrameMs.
    nextFrame();
}

void ZPMulGameListHelper::stopAddingAnimation() {
    if (loading_)
        loading_->SetVisible(false);
    if (addButton_)
        addButton_->SetEnabled(true);
    animation_.killTimer();
}

void ZPMulGameListHelper::nextFrame() {
    // Cycles through 1 to 9: 0 becomes 1, 8 becomes 9, and 9 becomes 1 again. The single digit
    // fits the "0" in the file name. The count is not reset when the animation stops, so the next
    // one goes on from there.
    frame_ = frame_ % 9 + 1;
    if (loading_)
        loading_->SetBkImage(L"loadingicon/ad_loading0" + std::to_wstring(frame_) + L".png");
}

// The record of instance 0 is the template; without it nothing is added. If the next index is 2, a
// game named "Foo" gets a copy "Foo-2" in instance 2.
void ZPMulGameListHelper::addCopy(const std::wstring& package) {
    const GameRecord* main = games_.find(package, 0);
    if (!main)
        return;
    GameRecord copy = *main;
    copy.vmIndex = games_.nextVmIndex(package);
    copy.gamename = main->gamename + L"-" + std::to_wstring(copy.vmIndex);
    // The flag copied from the main record says nothing about the new instance, so it is reset.
    copy.installed = L"0";
    games_.addGame(copy);
    IPlayerCore* driver = player_.driver();
    // With no driver the instance counts as missing and its creation is requested.
    if (driver && driver->playerExist(copy.vmIndex)) {
        refresh(package, true);
        if (showList)
            showList();
        return;
    }
    player_.addPlayer(copy.vmIndex);
    showAddingAnimation();
}

void ZPMulGameListHelper::onPlayerAdded(const std::wstring& selectedPackage) {
    // Comes before the check for an empty selection, or the loading picture would stay and the add
    // button remain disabled.
    stopAddingAnimation();
    if (selectedPackage.empty())
        return;
    refresh(selectedPackage, true);
    if (showList)
        showList();
}

void ZPMulGameListHelper::onStart(ZPMulGameItem* row) {
    if (!player_.playerReady()) {
        if (notReady)
            notReady();
        return;
    }
    // The record is looked up again because the row keeps only package and index, not the activity
    // needed to start.
    if (const GameRecord* record = games_.find(row->package(), row->index()))
        player_.runApp(record->vmIndex, record->package, record->activity);
}

void ZPMulGameListHelper::onEdit(ZPMulGameItem* row) {
    row->setEditing(true);
}

void ZPMulGameListHelper::onEditDone(ZPMulGameItem* row) {
    const std::wstring text = row->editText();
    row->setEditing(false);
    // An empty text keeps the old name, which the label still shows since editing never changed
    // it.
    if (text.empty())
        return;
    games_.setGameName(row->package(), row->index(), text);
    // The new name must outlive the run, not only the list.
    games_.save();
    // The label takes the name from the library rather than the typed text, so it shows what was
    // really stored.
    if (const GameRecord* record = games_.find(row->package(), row->index()))
        row->setName(record->gamename);
}

void ZPMulGameListHelper::onDelete(ZPMulGameItem* row) {
    // The main instance's game is deleted with its tile, never from here.
    if (row->index() == 0)
        return;
    if (!player_.playerReady()) {
        if (notReady)
            notReady();
        return;
    }
    const std::wstring package = row->package();
    const int index = row->index();
    const GameRecord* record = games_.find(package, index);
    // Without a way to ask, nothing is deleted. The answer's handler also captures this, so the
    // helper must still exist when the user replies.
    if (!record || !ask)
        return;
    // The row may be gone when the answer comes: only package and index are kept.
    ask(L"确定要删除游戏【" + record->gamename + L"】吗？", L"操作提示",
        [this, package, index] { deleteCopy(package, index); });
}

void ZPMulGameListHelper::deleteCopy(const std::wstring& package, int index) {
    IPlayerCore* driver = player_.driver();
    // The emulator's state is tested again because it may have changed while the question was
    // open. If it is not ready, the uninstall is skipped but the record is still removed.
    if (player_.playerReady() && driver)
        driver->uninstallApp(index, package);
    games_.removeGame(package, index);
    games_.save();
    logger::doLog(logger::kPerf, L"delete game copy package = %s, index = %d", package.c_str(), index);
    refresh(package, false);
}

ZPMulGameItem* ZPMulGameListHelper::rowOwning(const windowkit::CControlUI* control) const {
    return listrows::owning<ZPMulGameItem>(list_, control);
}

int ZPMulGameListHelper::rowCount() const {
    return listrows::count(list_);
}

ZPMulGameItem* ZPMulGameListHelper::row(int index) const {
    return listrows::at<ZPMulGameItem>(list_, index);
}
