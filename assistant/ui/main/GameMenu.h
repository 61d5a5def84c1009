#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "assistant/ui/tiles/ZPGameItemContainer.h"

class FrameContext;
class RightColumn;
class ZPGameListHelper;
class ZPGameModel;

namespace windowkit {
class CControlUI;
}

// The selected game (a library record: package and instance index) and the
// menu a right click on a tile opens for it: start, delete, another copy,
// desktop shortcut.
class GameMenu {
public:
    // ask is the window's question with "取消" and "确定".
    GameMenu(FrameContext& context, ZPGameModel& games, ZPGameListHelper& gameList, RightColumn& rightColumn,
             const ZPNotice& ask);

    // Set by the main window: the last tile went with a deletion.
    std::function<void()> onListEmpty;

    void select(const std::wstring& package, int index);
    // The menu's items for the selected game (an empty name stands for a
    // separator), and one chosen item.
    std::vector<std::wstring> items() const;
    void onItem(const std::wstring& name);
    // A right press on a tile's menu button or on its name label, at a point
    // of the window's client area; the control may have gone with its tile
    // since the press was posted.
    void onMenuButtonRightDown(windowkit::CControlUI* button, POINT clientPoint);
    void onLabelRightDown(windowkit::CControlUI* label, POINT clientPoint);
    // The deletion of the selected game, when it is in the library.
    void deleteSelectedOnRequest();

private:
    void open(POINT clientPoint);
    void confirmDelete();
    void deleteSelected();
    void addCopy();

    FrameContext& context_;
    ZPGameModel& games_;
    ZPGameListHelper& gameList_;
    RightColumn& rightColumn_;
    const ZPNotice& ask_;
    std::wstring package_;
    int index_ = 0;
};
