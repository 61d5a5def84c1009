#pragma once

#include <functional>
#include <string>
#include <vector>

struct RecommendedGame;
class ZPGameModel;
class ZPGratefulGameItem;
class ZPPlayerModel;

namespace windowkit {
class CControlUI;
class CListUI;
}

// The rows of the recommended list ("listGratefulGame") and what their
// buttons do with the library. Main thread only.
class ZPRecommendList {
public:
    ZPRecommendList(ZPGameModel& games, ZPPlayerModel& player);
    ZPRecommendList(const ZPRecommendList&) = delete;
    ZPRecommendList& operator=(const ZPRecommendList&) = delete;

    // The main window's actions the rows use.
    std::function<void(const std::wstring& package, const std::wstring& gamename, const std::wstring& url,
                       const std::wstring& iconUrl, const std::wstring& gameid)>
        download;
    std::function<void(const std::wstring& package)> resume;
    std::function<void(const std::wstring& package)> showGameInfo;
    std::function<void()> notReady;

    void bind(windowkit::CListUI* list) { list_ = list; }
    // Replaces every row by one per game, in order.
    void fill(const std::vector<RecommendedGame>& games);
    // Sets the button text of the package's first row from the library.
    void refreshRow(const std::wstring& package);

    // "installGameBtn": downloads, starts or resumes the game by its status.
    void onInstall(ZPGratefulGameItem* row);
    // "itembgBtn" and list selection: the game's page in the game center.
    void onSelect(ZPGratefulGameItem* row);

    // The row whose button control is; null when no row of the list has it.
    ZPGratefulGameItem* rowOwning(const windowkit::CControlUI* control) const;
    int rowCount() const;
    ZPGratefulGameItem* row(int index) const;

private:
    int statusOf(const std::wstring& package);

    ZPGameModel& games_;
    ZPPlayerModel& player_;
    windowkit::CListUI* list_ = nullptr;
};
