#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "assistant/ui/tiles/ZPGameItemContainer.h"
#include "utility/thread/Task.h"

namespace windowkit {
class CContainerUI;
class CControlUI;
}

// The tiles of the local games page: lays the library out six to a row in
// the list "gameList", the "add game" tile after the last game, finds tiles
// by package and turns clicks and install results into tile actions. Tiles
// exist for the rows in view of the scrolling page, and for games at work (a
// download, an install, the selection) wherever they are: scrolling makes
// the tiles that come into view and lets idle ones that left it go, so a
// large library costs what one screen of it does. Main thread.
class ZPGameListHelper {
public:
    static const int kColumns = 6;
    static const int kCellWidth = 120;
    static const int kCellHeight = 130;
    static const int kTileWidth = 106;
    static const int kTileHeight = 110;

    ZPGameListHelper(ZPGameModel& games, ZPPlayerModel& player);
    ~ZPGameListHelper();
    ZPGameListHelper(const ZPGameListHelper&) = delete;
    ZPGameListHelper& operator=(const ZPGameListHelper&) = delete;

    // The main window shows the game; and shows its "noGamePage".
    std::function<void(const std::wstring& package)> onGameSelected;
    std::function<void()> onListEmpty;
    // Notices and the window that owns them; set by the main window.
    ZPNotice notice;
    HWND owner = nullptr;

    // Binds to pageContainer, the scrolling page holding "gameList" and
    // "gameItemAddLayout", and makes the tiles of the games in view.
    void buildFromLibrary(windowkit::CContainerUI* pageContainer);
    // True for a new tile; an existing paused tile resumes instead.
    bool addDownloadTile(const std::wstring& package, const std::wstring& gamename, const std::wstring& url,
                         const std::wstring& iconUrl, const std::wstring& gameid);
    bool addLocalApkTile(const std::wstring& package, const std::wstring& gamename, const std::wstring& apkPath,
                         const std::wstring& activity);
    // Stops and removes the tile and tells the page the game is gone; the
    // record stays.
    void removeTile(const std::wstring& package);
    void startPreRegistered(const std::wstring& package);
    ZPGameItemContainer* selectedTile() const;
    void clearSelection();
    void onTileClick(const std::wstring& package);
    void onDownloadButtonClick(const std::wstring& package);
    void onInstallResult(const std::wstring& package, bool ok);

    // The package's tile when it exists (in view or at work).
    ZPGameItemContainer* tile(const std::wstring& package) const;
    // The tile whose button or label control is; null when none has it
    // (any more). control is compared, never used.
    ZPGameItemContainer* tileOwning(const windowkit::CControlUI* control) const;
    // Games on the page, with or without a tile now.
    int tileCount() const { return static_cast<int>(order_.size()); }
    windowkit::CContainerUI* list() const { return list_; }
    windowkit::CControlUI* addTile() const { return addTile_; }

private:
    // The tile of a game on the page, made from its record when missing.
    ZPGameItemContainer* ensureTile(const std::wstring& package);
    ZPGameItemContainer* createTile(const std::wstring& package, int index);
    ZPGameItemContainer* appendTile(const std::wstring& package);
    int indexOf(const std::wstring& package) const;
    void removeTileOnly(const std::wstring& package);
    // Places the tiles and the "add game" tile, and sizes the list.
    void layout();
    void place(windowkit::CControlUI* item, int index);
    // The games from first up to (not including) end are in view.
    void rangeInView(int& first, int& end) const;
    // Makes the tiles that are in view; lets idle ones out of view go.
    void showTilesInView();
    void releaseTilesOutOfView();
    void select(ZPGameItemContainer* tile);
    void showInstallFailure(const std::wstring& package);

    ZPGameModel& games_;
    ZPPlayerModel& player_;
    windowkit::CContainerUI* page_ = nullptr;
    windowkit::CContainerUI* list_ = nullptr;
    windowkit::CControlUI* addTile_ = nullptr;
    std::vector<std::wstring> order_;                      // packages, as laid out
    std::map<std::wstring, ZPGameItemContainer*> tiles_;  // the tiles that exist
    // Tiles leave after the scroll event that moved them out has ended.
    utility::Task releaseTask_;
};
