/*
 * Shows recommended games as rows and reacts to their buttons according to the library. A row
 * keeps no status of its own: statusOf() looks it up whenever the button text is set, and
 * onInstall() looks it up again at the click. Downloads, resuming and notices go out through
 * callbacks, each skipped when unset, while a ready game is started directly through player_.
 */
#include "assistant/ui/rows/ZPRecommendList.h"

#include "assistant/emulator/ZPPlayerModel.h"
#include "assistant/games/ZPGameModel.h"
#include "assistant/games/ZPRecommendFeed.h"
#include "assistant/ui/rows/ListRows.h"
#include "assistant/ui/rows/ZPGratefulGameItem.h"
#include "windowkit/UIList.h"

ZPRecommendList::ZPRecommendList(ZPGameModel& games, ZPPlayerModel& player) : games_(games), player_(player) {}

void ZPRecommendList::fill(const std::vector<RecommendedGame>& games) {
    if (!list_)
        return;
    list_->RemoveAll();
    for (const RecommendedGame& game : games) {
        auto* row = new ZPGratefulGameItem;
        if (!row->build()) {
            delete row;
            return;
        }
        list_->Add(row);
        row->setGame(game);
        // Must follow setGame(), which resets the button to the GameNone text.
        row->setStatus(statusOf(game.package));
    }
}

// Only the record of instance 0 counts; a game that exists only in extra instances is reported as
// GameNone.
int ZPRecommendList::statusOf(const std::wstring& package) {
    const GameRecord* record = games_.find(package, 0);
    return record ? record->status : GameNone;
}

void ZPRecommendList::refreshRow(const std::wstring& package) {
    for (int i = 0; i < rowCount(); ++i) {
        if (row(i)->package() == package) {
            row(i)->setStatus(statusOf(package));
            // Stops at the first match, so a second row of the same package keeps its old text.
            return;
        }
    }
}

void ZPRecommendList::onInstall(ZPGratefulGameItem* row) {
    // Copied so that refreshRow() does not depend on the row after the callbacks have run.
    const std::wstring package = row->package();
    const GameRecord* record = games_.find(package, 0);
    if (!record) {
        if (download)
            download(package, row->gamename(), row->url(), row->iconUrl(), row->gameid());
        // The callback may have added a record, so the button text is read from the library again.
        refreshRow(package);
    } else if (record->status == GameReady) {
        if (!player_.playerReady()) {
            if (notReady)
                notReady();
        } else {
            player_.runApp(0, package, record->activity);
        }
    } else if (record->status == GamePaused) {
        if (resume)
            resume(package);
        refreshRow(package);
    }
}

void ZPRecommendList::onSelect(ZPGratefulGameItem* row) {
    if (showGameInfo)
        showGameInfo(row->package());
}

ZPGratefulGameItem* ZPRecommendList::rowOwning(const windowkit::CControlUI* control) const {
    return listrows::owning<ZPGratefulGameItem>(list_, control);
}

int ZPRecommendList::rowCount() const {
    return listrows::count(list_);
}

ZPGratefulGameItem* ZPRecommendList::row(int index) const {
    return listrows::at<ZPGratefulGameItem>(list_, index);
}
