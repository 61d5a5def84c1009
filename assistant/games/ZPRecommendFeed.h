#pragma once

#include <functional>
#include <string>
#include <vector>

#include "utility/http/CHttpDownloader.h"
#include "utility/thread/Task.h"

// One recommended game of the feed server's hot list.
struct RecommendedGame {
    int id = 0;
    std::wstring package;
    std::wstring gamename;
    std::wstring iconUrl;
    std::wstring url;
    int size = 0;  // bytes
};

// The recommended games and the search tip from the feed server, fetched
// once per run on a worker so that a slow or broken server never holds up
// the window. The list is written by the worker only before onListReady is
// posted and read on the main thread only after it.
class ZPRecommendFeed {
public:
    static const size_t kMaxGames = 8;
    static const int kMenuAttempts = 3;
    static const DWORD kRetryDelayMs = 1000;

    // The process-wide feed; icons go to the program's "imagecache" folder.
    static ZPRecommendFeed& instance();

    // iconDir (with a trailing backslash) receives "<package>.png" per game.
    explicit ZPRecommendFeed(std::wstring iconDir);
    ~ZPRecommendFeed();
    ZPRecommendFeed(const ZPRecommendFeed&) = delete;
    ZPRecommendFeed& operator=(const ZPRecommendFeed&) = delete;

    // On the main thread: the list is ready (also when it is empty), and the
    // newest game's name for the search box.
    std::function<void()> onListReady;
    std::function<void(const std::wstring&)> onSearchTip;

    // Stops an earlier run, then fetches menus, search tip and icons on the
    // worker.
    void startFeed();
    // Ends the requests under way and the worker within about 2000 ms; drops
    // results still on their way to the main thread.
    void shutdown();

    const std::vector<RecommendedGame>& games() const { return games_; }
    const std::wstring& searchTip() const { return searchTip_; }
    std::wstring iconPath(const std::wstring& package) const { return iconDir_ + package + L".png"; }

    // The games of the menu "热门推荐", at most kMaxGames. Entries with a
    // member missing or of another type, a package name that is not one or
    // an address that is not a web address are skipped.
    static std::vector<RecommendedGame> parseMenus(const std::string& body);
    // The first new game's name; empty when the reply has none.
    static std::wstring parseSearchTip(const std::string& body);

private:
    void run();

    std::wstring iconDir_;
    std::vector<RecommendedGame> games_;
    std::wstring searchTip_;
    utility::Task task_;
    // Its worker runs the feed; stopping it ends whichever request is under way.
    utility::CHttpDownloader downloader_;
};
