/*
 * Holds the game library as a list of records and mirrors it to an XML file. Package plus vmIndex
 * identifies a record: status, progress and activity go to the record with vmIndex 0, while
 * delGame takes every instance of a package. Adding, deleting and status changes save by
 * themselves; the small setters and removeGame change memory only and reach the file with the next
 * save. File paths built from a package name pass one name check first, and an empty path means
 * the name was refused.
 */
#include "assistant/games/ZPGameModel.h"

#include <windows.h>

#include "assistant/games/GameListRecord.h"
#include "assistant/games/IGameDelegate.h"
#include "utility/log/logger.h"
#include "utility/system/ufile.h"
#include "utility/xml/XmlDocument.h"
#include "utility/xml/XmlWriter.h"

using utility::logger;
using utility::ufile;
using utility::XmlElement;

namespace {

// Package names come from web pages and APK files and end up in file paths:
// one that could leave the "apk" or "imagecache" folder gets no path at all.
bool isSafeFileName(const std::wstring& package) {
    // Two dots in a row are refused anywhere, so "a..b" fails just like "..\x", while
    // "com.foo.bar" passes. An empty name passes too, so callers that build or delete files have
    // to treat it themselves.
    if (package.find(L"..") != std::wstring::npos)
        return false;
    for (wchar_t c : package) {
        if (c < 0x20 || wcschr(L"\\/:*?\"<>|", c))
            return false;
    }
    return true;
}

}  // namespace

ZPGameModel& ZPGameModel::instance() {
    static ZPGameModel model(ufile::applicationDir());
    return model;
}

ZPGameModel::ZPGameModel(const std::wstring& folder)
    : folder_(folder), file_(folder + gamelist::kFileName, L"gameList", folder + L"apk\\") {
    std::wstring apkDir = folder_ + L"apk";
    if (!ufile::pathFileExist(apkDir))
        ufile::makeDir(apkDir);
}

bool ZPGameModel::load() {
    utility::XmlDocument doc;
    XmlElement* root = file_.load(doc);
    if (!root)
        return false;
    // An element that readRecord rejects is skipped and the rest still load. Nothing here checks
    // for records already listed, so a second load would list the same games twice.
    for (int i = 0; i < root->childCount(); ++i) {
        GameRecord record;
        if (gamelist::readRecord(*root->child(i), record))
            games_.push_back(std::move(record));
    }
    logger::doLog(logger::kPerf, L"load game list : size = %d", static_cast<int>(games_.size()));
    return true;
}

bool ZPGameModel::save() {
    logger::doLog(logger::kPerf, L"save game. size = %d", static_cast<int>(games_.size()));
    return file_.save([this](utility::XmlWriter& xml) {
        xml.startElement(gamelist::kRootElement);
        for (const GameRecord& r : games_)
            gamelist::writeRecord(xml, r);
        xml.endElement();
    });
}

// The pointer goes into a std::list, so it survives other records being added or erased and
// dangles once its own record is removed.
GameRecord* ZPGameModel::find(const std::wstring& package, int vmIndex) {
    for (GameRecord& r : games_) {
        if (r.vmIndex == vmIndex && r.package == package)
            return &r;
    }
    return nullptr;
}

bool ZPGameModel::contains(const std::wstring& package, int vmIndex) const {
    for (const GameRecord& r : games_) {
        if (r.vmIndex == vmIndex && r.package == package)
            return true;
    }
    return false;
}

// A record already listed is left untouched: no merge, no save and no call to the delegate. The
// delegate is called after the save, when find already returns the new record.
void ZPGameModel::addGame(const GameRecord& record) {
    if (contains(record.package, record.vmIndex))
        return;
    logger::doLog(logger::kPerf, L"addGame package = %s, gameName = %s, index = %d", record.package.c_str(),
                  record.gamename.c_str(), record.vmIndex);
    games_.push_back(record);
    save();
    if (delegate_)
        delegate_->onGameChanged(record.package);
}

int ZPGameModel::delGame(const std::wstring& package, bool removeFiles) {
    int status = GameNone;
    for (auto it = games_.begin(); it != games_.end();) {
        if (it->package == package) {
            status = it->status;
            // erase returns the next element, which keeps the walk valid while several instances
            // of one package are removed.
            it = games_.erase(it);
        } else {
            ++it;
        }
    }
    // The empty package is excluded because iconPath would answer the shared "app_icon.png" and
    // apkPath a bare ".apk", and both would be deleted. A refused name gives empty paths, which
    // are skipped below.
    if (removeFiles && !package.empty()) {
        std::wstring apk = apkPath(package);
        std::wstring icon = iconPath(package);
        if (!icon.empty())
            ufile::removeFile(icon);
        if (!apk.empty()) {
            ufile::removeFile(apk);
            ufile::removeFile(apk + L".tmp");
        }
    }
    // This save is needed although changeGameStatus also saves: with the records gone, that call
    // finds nothing and returns before its own save.
    save();
    changeGameStatus(package, GameNone);
    // No record is left for the status change to report: the window is told
    // here, so that the game's recommended row offers "安装" again.
    if (delegate_)
        delegate_->onGameChanged(package);
    return status;
}

void ZPGameModel::changeGameStatus(const std::wstring& package, int status) {
    logger::doLog(logger::kPerf, L"changeGameStatus package = %s, status = %d", package.c_str(), status);
    // Runs before the lookup so that the page also hears of packages without a record; delGame
    // relies on this to report GameNone.
    if (statusPage_)
        statusPage_(package, status);
    GameRecord* record = find(package, 0);
    if (!record)
        return;
    record->status = status;
    // Later status changes leave downloaded set, so it tells that a download was started at some
    // time, not that one is running.
    if (status == GameDownloading)
        record->downloaded = true;
    if (delegate_)
        delegate_->onGameChanged(package);
    save();
}

void ZPGameModel::setProgress(const std::wstring& package, int received, int total) {
    if (GameRecord* record = find(package, 0)) {
        record->recvsize = received;
        record->totalsize = total;
    }
}

void ZPGameModel::setActivity(const std::wstring& package, const std::wstring& activity) {
    if (GameRecord* record = find(package, 0))
        record->activity = activity;
}

void ZPGameModel::setGameName(const std::wstring& package, int vmIndex, const std::wstring& name) {
    if (GameRecord* record = find(package, vmIndex))
        record->gamename = name;
}

void ZPGameModel::removeGame(const std::wstring& package, int vmIndex) {
    // Returning right after the erase matters, since the iterator is no longer valid for the
    // loop's increment.
    for (auto it = games_.begin(); it != games_.end(); ++it) {
        if (it->vmIndex == vmIndex && it->package == package) {
            games_.erase(it);
            return;
        }
    }
}

// Starts at 1 because 0 is the main instance, and fills gaps: with 0, 1, 2 and 4 in use the answer
// is 3.
int ZPGameModel::nextVmIndex(const std::wstring& package) const {
    int index = 1;
    while (contains(package, index))
        ++index;
    return index;
}

// Returns copies, so a caller may add or delete games while walking the result, but changes to the
// copies don't reach the library.
std::vector<GameRecord> ZPGameModel::mainGames() const {
    std::vector<GameRecord> out;
    for (const GameRecord& r : games_) {
        if (r.vmIndex == 0)
            out.push_back(r);
    }
    return out;
}

std::vector<GameRecord> ZPGameModel::gamesOfPackage(const std::wstring& package) const {
    std::vector<GameRecord> out;
    for (const GameRecord& r : games_) {
        if (r.package == package)
            out.push_back(r);
    }
    return out;
}

std::wstring ZPGameModel::apkPath(const std::wstring& package) const {
    if (!isSafeFileName(package))
        return std::wstring();
    return folder_ + L"apk\\" + package + L".apk";
}

std::wstring ZPGameModel::iconPath(const std::wstring& package) const {
    if (package.empty())
        return L"app_icon.png";
    if (!isSafeFileName(package))
        return std::wstring();
    return folder_ + L"imagecache\\" + package + L".png";
}
