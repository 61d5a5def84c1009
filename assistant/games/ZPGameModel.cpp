#include "assistant/games/ZPGameModel.h"

#include <windows.h>

#include <stdlib.h>

#include <memory>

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
    if (package.find(L"..") != std::wstring::npos)
        return false;
    for (wchar_t c : package) {
        if (c < 0x20 || wcschr(L"\\/:*?\"<>|", c))
            return false;
    }
    return true;
}

GameRecord readRecord(const XmlElement& e, bool& complete) {
    GameRecord r;
    r.status = GameReady;
    r.recvsize = -1;
    r.totalsize = -1;
    r.gamename = e.attribute(L"gamename");
    r.package = e.attribute(L"package");
    // Attribute values are followed by a zero: _wtoi reads them in place.
    std::wstring_view vmIndex = e.attribute(L"vmIndex");
    complete = !r.gamename.empty() && !r.package.empty() && !vmIndex.empty();
    if (!complete)
        return r;
    r.activity = e.attribute(L"activity");
    r.gameid = e.attribute(L"gameid");
    r.url = e.attribute(L"url");
    r.apkpath = e.attribute(L"apkpath");
    std::wstring_view downloaded = e.attribute(L"downloaded");
    r.downloaded = downloaded.empty() || downloaded == L"1";
    r.iconUrl = e.attribute(L"iconUrl");
    r.installed = e.attribute(L"installed");
    r.vmIndex = _wtoi(vmIndex.data());
    std::wstring_view recvsize = e.attribute(L"recvsize");
    if (!recvsize.empty())
        r.recvsize = _wtoi(recvsize.data());
    std::wstring_view totalsize = e.attribute(L"totalsize");
    if (!totalsize.empty())
        r.totalsize = _wtoi(totalsize.data());
    r.status = (r.totalsize == r.recvsize && r.totalsize > 0) ? GameReady : GamePaused;
    return r;
}

void writeRecord(utility::XmlWriter& xml, const GameRecord& r) {
    wchar_t vmIndex[16], recvsize[16], totalsize[16];
    xml.startElement(L"game", {
                                  {L"vmIndex", _itow(r.vmIndex, vmIndex, 10)},
                                  {L"gamename", r.gamename},
                                  {L"gameid", r.gameid},
                                  {L"installed", r.installed},
                                  {L"package", r.package},
                                  {L"activity", r.activity},
                                  {L"url", r.url},
                                  {L"apkpath", r.apkpath},
                                  {L"recvsize", _itow(r.recvsize, recvsize, 10)},
                                  {L"totalsize", _itow(r.totalsize, totalsize, 10)},
                                  {L"downloaded", r.downloaded ? L"1" : L"0"},
                                  {L"iconUrl", r.iconUrl},
                              });
    xml.endElement();
}

}  // namespace

ZPGameModel& ZPGameModel::instance() {
    static ZPGameModel model(ufile::applicationDir());
    return model;
}

ZPGameModel::ZPGameModel(const std::wstring& folder)
    : folder_(folder), file_(folder + L"gamelist.xml", L"gameList", folder + L"apk\\") {
    std::wstring apkDir = folder_ + L"apk";
    if (!ufile::pathFileExist(apkDir))
        ufile::makeDir(apkDir);
}

bool ZPGameModel::load() {
    utility::XmlDocument doc;
    XmlElement* root = file_.load(doc);
    if (!root)
        return false;
    for (int i = 0; i < root->childCount(); ++i) {
        bool complete = false;
        GameRecord record = readRecord(*root->child(i), complete);
        if (complete)
            games_.push_back(std::move(record));
    }
    logger::doLog(logger::kPerf, L"load game list : size = %d", static_cast<int>(games_.size()));
    return true;
}

bool ZPGameModel::save() {
    logger::doLog(logger::kPerf, L"save game. size = %d", static_cast<int>(games_.size()));
    return file_.save([this](utility::XmlWriter& xml) {
        xml.startElement(L"games");
        for (const GameRecord& r : games_)
            writeRecord(xml, r);
        xml.endElement();
    });
}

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
            it = games_.erase(it);
        } else {
            ++it;
        }
    }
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
    if (statusPage_)
        statusPage_(package, status);
    GameRecord* record = find(package, 0);
    if (!record)
        return;
    record->status = status;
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
    for (auto it = games_.begin(); it != games_.end(); ++it) {
        if (it->vmIndex == vmIndex && it->package == package) {
            games_.erase(it);
            return;
        }
    }
}

int ZPGameModel::nextVmIndex(const std::wstring& package) const {
    int index = 1;
    while (contains(package, index))
        ++index;
    return index;
}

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
