#pragma once

#include <functional>
#include <string>

#include "assistant/ui/rows/ZPMulGameListHelper.h"
#include "assistant/ui/rows/ZPRecommendList.h"
#include "assistant/ui/tiles/ZPGameItemContainer.h"

class FrameContext;
class ZPGameListHelper;
class ZPRecommendFeed;

namespace windowkit {
struct TNotifyUI;
}

// The right column of the local games page: the recommended games of the
// feed, or the copies of the selected game in further emulator instances.
class RightColumn {
public:
    // ask is the window's question with "取消" and "确定".
    RightColumn(FrameContext& context, ZPGameModel& games, ZPRecommendFeed& feed, ZPGameListHelper& gameList,
                const ZPNotice& ask);

    // Set by the main window: a copy's row asked for its deletion, and the
    // feed's search tip.
    std::function<void(const std::wstring& package, int index)> onCopySelected;
    std::function<void(const std::wstring& text)> onSearchTip;

    // Binds the lists and starts the feed; once the window's controls exist.
    void init();
    // Ends the feed for good.
    void stop();
    void show(bool recommendations);
    // The copies of package, shown.
    void showCopiesOf(const std::wstring& package);
    void onPlayerAdded();

    // The notifications of the column's controls.
    void onRecommendedButton(windowkit::TNotifyUI& msg);
    void onRecommendedSelect(windowkit::TNotifyUI& msg);
    void onAddCopyClick();
    void onCopyNameDone(windowkit::TNotifyUI& msg);
    // A click on a control of a copy's row; false when the sender is in none.
    bool onCopyRowClick(windowkit::TNotifyUI& msg);

    ZPRecommendList& recommended() { return recommended_; }
    ZPMulGameListHelper& copies() { return copies_; }

private:
    FrameContext& context_;
    ZPRecommendFeed& feed_;
    ZPGameListHelper& gameList_;
    const ZPNotice& ask_;
    ZPRecommendList recommended_;
    ZPMulGameListHelper copies_;
};
