#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>

#include "assistant/games/ZPGameItemContainer.h"

namespace windowkit {
class CContainerUI;
class CControlUI;
}

// The tiles of the local games page: creates them in the list "gameList"
// before its "add game" tile, finds them by package, lays them out six to a
// row and turns clicks and install results into tile actions. Main thread.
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

    // Binds to pageContainer (holding "gameList" and "gameItemAddLayout")
    // and makes a tile for every game of the library.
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

    ZPGameItemContainer* tile(const std::wstring& package) const;
    // The tile whose button or label control is; null when none has it
    // (any more). control is compared, never used.
    ZPGameItemContainer* tileOwning(const windowkit::CControlUI* control) const;
    int tileCount() const { return static_cast<int>(tiles_.size()); }
    windowkit::CContainerUI* list() const { return list_; }
    windowkit::CControlUI* addTile() const { return addTile_; }

private:
    ZPGameItemContainer* createTile(const std::wstring& package);
    void removeTileOnly(const std::wstring& package);
    // Places the list's items from index first on, and sizes the list.
    void layout(int first = 0);
    void select(ZPGameItemContainer* tile);
    void showInstallFailure(const std::wstring& package);

    ZPGameModel& games_;
    ZPPlayerModel& player_;
    windowkit::CContainerUI* page_ = nullptr;
    windowkit::CContainerUI* list_ = nullptr;
    windowkit::CControlUI* addTile_ = nullptr;
    std::map<std::wstring, ZPGameItemContainer*> tiles_;
};
