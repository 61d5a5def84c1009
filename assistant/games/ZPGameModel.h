#pragma once

#include <functional>
#include <list>
#include <string>
#include <vector>

#include "assistant/games/GameRecord.h"
#include "utility/xml/XmlListFile.h"

class IGameDelegate;

// The user's game library: the records in list order and the file
// "gamelist.xml" they are kept in. Main thread only.
class ZPGameModel {
public:
    // The process-wide model over the program folder.
    static ZPGameModel& instance();

    // A model over folder (with a trailing backslash): the list file, "apk\"
    // and "imagecache\" below it. Creates "apk" when it is missing.
    explicit ZPGameModel(const std::wstring& folder);
    ZPGameModel(const ZPGameModel&) = delete;
    ZPGameModel& operator=(const ZPGameModel&) = delete;

    // Not owned; null until the main window sets it.
    void setDelegate(IGameDelegate* delegate) { delegate_ = delegate; }
    // The game-center page hears of every status change, also of games
    // that are no longer listed; null while there is no page.
    void setStatusPage(std::function<void(const std::wstring& package, int status)> page) {
        statusPage_ = std::move(page);
    }

    // Appends the file's records. A damaged file is first copied to
    // "gamelist.xml.damaged" and then read as far as it goes, so the next save
    // never loses what the damaged file held. False when nothing could be read.
    bool load();
    // Rewrites the file whole (atomically). Refused while a damaged file
    // could not be copied aside.
    bool save();

    // First record with exactly this package and vmIndex, or null.
    GameRecord* find(const std::wstring& package, int vmIndex);
    // Adds a copy unless package and vmIndex are listed; saves.
    void addGame(const GameRecord& record);
    // Removes every record of the package, optionally with its APK, partial
    // download and icon; saves, publishes status 0 and tells the delegate.
    // Answers the status of the last record removed (GameNone when none
    // matched).
    int delGame(const std::wstring& package, bool removeFiles);
    // Sets the status of the package's main-instance record and saves.
    void changeGameStatus(const std::wstring& package, int status);
    // Sets the sizes of the package's main-instance record; not saved until
    // the next save.
    void setProgress(const std::wstring& package, int received, int total);
    // Sets the launch activity of the package's main-instance record; not
    // saved until the next save.
    void setActivity(const std::wstring& package, const std::wstring& activity);
    // Renames one record; not saved until the next save.
    void setGameName(const std::wstring& package, int vmIndex, const std::wstring& name);
    // Drops one record; not saved until the next save.
    void removeGame(const std::wstring& package, int vmIndex);
    // Smallest instance index from 1 up that the package does not use.
    int nextVmIndex(const std::wstring& package) const;

    std::vector<GameRecord> mainGames() const;
    // Every record in list order, extra instances included.
    std::vector<GameRecord> allGames() const { return std::vector<GameRecord>(games_.begin(), games_.end()); }
    std::vector<GameRecord> gamesOfPackage(const std::wstring& package) const;

    const std::wstring& listPath() const { return file_.path(); }
    // Where a game's APK and icon are kept; empty for a package name that
    // could reach outside those folders. The partial download is the APK
    // path + ".tmp".
    std::wstring apkPath(const std::wstring& package) const;
    // "app_icon.png" (relative) for an empty package.
    std::wstring iconPath(const std::wstring& package) const;

private:
    bool contains(const std::wstring& package, int vmIndex) const;

    std::wstring folder_;
    utility::XmlListFile file_;
    std::list<GameRecord> games_;
    IGameDelegate* delegate_ = nullptr;
    std::function<void(const std::wstring&, int)> statusPage_;
};
