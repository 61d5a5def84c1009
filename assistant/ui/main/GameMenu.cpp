/*
 * Keeps the selected game as a package and an index, and runs the menu commands on it. A right
 * click selects the tile's game and opens the menu; the chosen item comes back through onItem(),
 * which looks the record up afresh, as the library may have changed meanwhile. Deletion goes
 * through a question first and then updates tiles, library, emulator and right column together.
 */
#include "assistant/ui/main/GameMenu.h"

#include "assistant/emulator/IPlayerCore.h"
#include "assistant/emulator/ZPPlayerModel.h"
#include "assistant/games/ZPGameModel.h"
#include "assistant/services/SystemTools.h"
#include "assistant/ui/ZPMenuWnd.h"
#include "assistant/ui/controls/ZPLabelBtnControl.h"
#include "assistant/ui/main/FrameContext.h"
#include "assistant/ui/main/RightColumn.h"
#include "assistant/ui/tiles/ZPGameListHelper.h"
#include "windowkit/UIButton.h"

using namespace windowkit;

GameMenu::GameMenu(FrameContext& context, ZPGameModel& games, ZPGameListHelper& gameList,
                   RightColumn& rightColumn, const ZPNotice& ask)
    : context_(context), games_(games), gameList_(gameList), rightColumn_(rightColumn), ask_(ask) {}

void GameMenu::select(const std::wstring& package, int index) {
    package_ = package;
    index_ = index;
}

// A game that is not ready, or is no longer in the library, can only be deleted.
std::vector<std::wstring> GameMenu::items() const {
    const GameRecord* record = games_.find(package_, index_);
    if (record && record->status == GameReady)
        return {L"MENU_APP", L"MENU_DEL", L"MENU_ADD", L"", L"MENU_SHORTCUT"};
    return {L"MENU_DEL"};
}

// No tile owns a control that has gone since the press; the selection then stays as it was.
void GameMenu::onMenuButtonRightDown(CControlUI* button, POINT clientPoint) {
    if (ZPGameItemContainer* tile = gameList_.tileOwning(button)) {
        select(tile->package(), tile->vmIndex());
        open(clientPoint);
    }
}

// The label stands for the game itself, so index 0 is selected whatever the tile's own index. The
// name is put back in place of the start button, which hovering may have brought up.
void GameMenu::onLabelRightDown(CControlUI* label, POINT clientPoint) {
    if (ZPGameItemContainer* tile = gameList_.tileOwning(label)) {
        select(tile->package(), 0);
        open(clientPoint);
        if (tile->label()->nameLabel())
            tile->label()->nameLabel()->SetVisible(true);
        if (tile->label()->startButton())
            tile->label()->startButton()->SetVisible(false);
    }
}

void GameMenu::deleteSelectedOnRequest() {
    if (games_.find(package_, index_))
        confirmDelete();
}

void GameMenu::open(POINT clientPoint) {
    const HWND window = context_.window();
    // The press arrives in client coordinates, while the menu is placed on the screen.
    ClientToScreen(window, &clientPoint);
    for (const std::wstring& item : items()) {
        if (item.empty()) {
            addMenuSeparator();
            continue;
        }
        // The last text is the fallback for any other name, so a new item in items() needs its own
        // case here and in onItem().
        const wchar_t* text = item == L"MENU_APP"        ? L"启动"
                              : item == L"MENU_DEL"      ? L"删除"
                              : item == L"MENU_ADD"      ? L"多开"
                                                         : L"创建快捷方式";
        addMenuItem(window, item, text);
    }
    showMenu(3, [this](const std::wstring& name) { onItem(name); }, clientPoint.x, clientPoint.y);
}

void GameMenu::onItem(const std::wstring& name) {
    if (name == L"MENU_DEL") {
        confirmDelete();
    } else if (name == L"MENU_APP") {
        if (!context_.playerReady()) {
            context_.tellPlayerNotReady();
            return;
        }
        if (const GameRecord* record = games_.find(package_, index_))
            context_.player().runApp(record->vmIndex, record->package, record->activity);
    } else if (name == L"MENU_ADD") {
        if (!context_.playerReady()) {
            context_.tellPlayerNotReady();
            return;
        }
        addCopy();
    } else if (name == L"MENU_SHORTCUT") {
        // A shortcut needs a package name; without one the command does nothing.
        const GameRecord* record = games_.find(package_, index_);
        if (record && !record->package.empty())
            systemtools::createGameShortcut(record->gamename, record->package);
    }
}

void GameMenu::confirmDelete() {
    const GameRecord* record = games_.find(package_, index_);
    const std::wstring text =
        record ? L"确定要删除游戏【" + record->gamename + L"】吗？" : std::wstring(L"确定要删除游戏吗？");
    // The selection can move to another game while the question is open. The copies bring back the
    // game that was asked about before it is deleted.
    const std::wstring package = package_;
    const int index = index_;
    ask_(text, L"操作提示", [this, package, index] {
        select(package, index);
        deleteSelected();
    });
}

// Index 0 removes the game with its copies; any other index removes that one copy. The window is
// held topmost for the duration and returned to normal order at the end, so no early return may be
// added in between.
void GameMenu::deleteSelected() {
    const HWND window = context_.window();
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    IPlayerCore* driver = context_.player().driver();
    if (index_ == 0) {
        gameList_.removeTile(package_);
        // delGame() reports a status that decides whether the emulator has something to do: the
        // app is uninstalled for none, ready or installing, and only with a ready emulator and a
        // driver.
        const int status = games_.delGame(package_, true);
        if ((status == GameNone || status == GameReady || status == GameInstalling) && context_.playerReady() &&
            driver)
            driver->uninstallApp(index_, package_);
        if (gameList_.tileCount() == 0)
            onListEmpty();
        // The deleted game's copies went with it.
        ZPGameItemContainer* tile = gameList_.selectedTile();
        rightColumn_.showCopiesOf(tile ? tile->package() : std::wstring());
    } else {
        rightColumn_.copies().deleteCopy(package_, index_);
    }
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
}

// The tile selected in the list takes precedence over the menu's own selection, which serves when
// no tile is selected.
void GameMenu::addCopy() {
    ZPGameItemContainer* tile = gameList_.selectedTile();
    rightColumn_.copies().addCopy(tile ? tile->package() : package_);
}
