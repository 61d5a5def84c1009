/*
 * Switches the column between the recommended games and the copies of the selected game, and
 * passes control notifications to the list that owns the sender. init binds both lists to their
 * controls and connects the callbacks before it starts the feed. From then on a ready feed refills
 * the recommendations, and the copies list can bring itself to the front through showList.
 * Handlers look up the row or the selected tile first and act only on what they find.
 */
#include "assistant/ui/main/RightColumn.h"

#include "assistant/games/ZPRecommendFeed.h"
#include "assistant/ui/main/FrameContext.h"
#include "assistant/ui/rows/ZPGratefulGameItem.h"
#include "assistant/ui/rows/ZPMulGameItem.h"
#include "assistant/ui/tiles/ZPGameListHelper.h"
#include "windowkit/UIButton.h"
#include "windowkit/UIList.h"

using namespace windowkit;

// ask is kept by reference, so the window's ZPNotice must outlive this column.
RightColumn::RightColumn(FrameContext& context, ZPGameModel& games, ZPRecommendFeed& feed,
                         ZPGameListHelper& gameList, const ZPNotice& ask)
    : context_(context),
      feed_(feed),
      gameList_(gameList),
      ask_(ask),
      recommended_(games, context.player()),
      copies_(games, context.player()) {}

void RightColumn::init() {
    recommended_.bind(static_cast<CListUI*>(context_.control(L"listGratefulGame")));
    recommended_.notReady = [this] { context_.tellPlayerNotReady(); };
    copies_.bind(static_cast<CListUI*>(context_.control(L"listMulPlayer")),
                 context_.control(L"addMulPlayerLoadingControl"), context_.control(L"addMulGameBtn"));
    copies_.notReady = [this] { context_.tellPlayerNotReady(); };
    copies_.ask = [this](const std::wstring& text, const std::wstring& title, std::function<void()> ok) {
        ask_(text, title, std::move(ok));
    };
    copies_.showList = [this] { show(false); };
    feed_.onListReady = [this] { recommended_.fill(feed_.games()); };
    // Calls the member of the same name when a tip arrives, so the main window has to set it
    // before init; calling an empty std::function throws.
    feed_.onSearchTip = [this](const std::wstring& text) { onSearchTip(text); };
    // Comes after the callbacks are set, so that nothing the feed reports is missed.
    feed_.startFeed();
}

void RightColumn::stop() {
    feed_.shutdown();
}

// Leaves one of three views visible: the recommendations, the copies, or the empty notice when the
// copies are wanted but their list has no rows. A missing list control counts as empty.
void RightColumn::show(bool recommendations) {
    context_.setVisible(L"listGratefulGame", recommendations);
    bool instances = false;
    if (auto* list = static_cast<CContainerUI*>(context_.control(L"listMulPlayer")))
        instances = list->GetCount() > 0;
    context_.setVisible(L"listMulPlayerLayout", !recommendations && instances);
    context_.setVisible(L"noPlayerControl", !recommendations && !instances);
    context_.setVisible(L"GratefulGameLine", recommendations);
    context_.setVisible(L"multiPlayerLine", !recommendations);
    // The button of the shown view gets the green 0xFF19C0A2, the other one the grey 0xFFA2A6AE.
    if (auto* b = static_cast<CButtonUI*>(context_.control(L"GratefulGameBtn")))
        b->SetTextColor(recommendations ? 0xFF19C0A2 : 0xFFA2A6AE);
    if (auto* b = static_cast<CButtonUI*>(context_.control(L"multiPlayerBtn")))
        b->SetTextColor(recommendations ? 0xFFA2A6AE : 0xFF19C0A2);
}

void RightColumn::showCopiesOf(const std::wstring& package) {
    // Refreshed before show, which chooses between the list and the empty notice by the rows
    // present when it runs.
    copies_.refresh(package, false);
    show(false);
}

void RightColumn::onPlayerAdded() {
    ZPGameItemContainer* tile = gameList_.selectedTile();
    // With no tile selected the helper gets an empty package name.
    copies_.onPlayerAdded(tile ? tile->package() : std::wstring());
}

void RightColumn::onRecommendedButton(TNotifyUI& msg) {
    // Any control of a row other than its install button counts as selecting the row.
    if (ZPGratefulGameItem* row = recommended_.rowOwning(msg.pSender)) {
        if (msg.pSender->GetName() == L"installGameBtn")
            recommended_.onInstall(row);
        else
            recommended_.onSelect(row);
    }
}

void RightColumn::onRecommendedSelect(TNotifyUI& msg) {
    auto* list = static_cast<CListUI*>(msg.pSender);
    if (ZPGratefulGameItem* row = recommended_.row(list->GetCurSel())) {
        recommended_.onSelect(row);
        // Clears the selection so that no row stays marked and the same row can be picked again.
        list->SelectItem(-1);
    }
}

// A missing selection is reported before a missing emulator, so the user gets one message at a
// time.
void RightColumn::onAddCopyClick() {
    ZPGameItemContainer* tile = gameList_.selectedTile();
    if (!tile)
        context_.tell(L"请先选择游戏再添加");
    else if (!context_.playerReady())
        context_.tellPlayerNotReady();
    else
        copies_.addCopy(tile->package());
}

void RightColumn::onCopyNameDone(TNotifyUI& msg) {
    if (ZPMulGameItem* row = copies_.rowOwning(msg.pSender))
        copies_.onEditDone(row);
}

// True means that the sender lies in a copy's row, even if its name matches none of the three
// buttons and nothing was done.
bool RightColumn::onCopyRowClick(TNotifyUI& msg) {
    ZPMulGameItem* row = copies_.rowOwning(msg.pSender);
    if (!row)
        return false;
    const std::wstring name = msg.pSender->GetName();
    if (name == L"mulstartGameBtn") {
        copies_.onStart(row);
    } else if (name == L"mulEditBtn") {
        copies_.onEdit(row);
    } else if (name == L"mulDelBtn") {
        // The window is told first, while package and index can still be read from the row;
        // onDelete gets the row afterwards.
        onCopySelected(row->package(), row->index());
        copies_.onDelete(row);
    }
    return true;
}
