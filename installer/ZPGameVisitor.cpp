/*
 * Ends an installation by writing the channel ids to "channel.ini" and, when an id of at least
 * five characters results, fetching that game's description on a worker thread and merging it into
 * the assistant's game list. The HTTP client hands the reply to the callbacks here, which collect
 * it in body_; the worker parses it once the request has succeeded. The folder and the finish
 * callback are members the worker reads, so they are set before it starts.
 */
#include "installer/ZPGameVisitor.h"

#include "assistant/games/GameListRecord.h"
#include "assistant/services/JsonReply.h"
#include "utility/http/CHttpDownloader.h"
#include "utility/log/logger.h"
#include "utility/system/atomicfile.h"
#include "utility/system/ufile.h"
#include "utility/system/ustring.h"
#include "utility/thread/Runable.h"
#include "utility/xml/XmlDocument.h"
#include "utility/xml/XmlWriter.h"

#include <algorithm>

using utility::logger;

namespace {

const wchar_t kChannelId[] = L"410";
const wchar_t kPlayerChannelId[] = L"8410";
const wchar_t kNoChannel[] = L"100";

std::wstring channelFile() {
    return utility::ufile::appdataDir() + L"\\Morlex\\assistant\\channel.ini";
}

// "100" is what gameStep reads back when no id is stored, so it counts as no id, as does anything
// shorter than three characters.
bool usableId(const std::wstring& id) {
    return id.size() >= 3 && id != kNoChannel;
}

std::wstring inFolder(std::wstring folder, const wchar_t* name) {
    if (!folder.empty() && folder.back() != L'\\')
        folder += L'\\';
    return folder + name;
}

bool isDigits(const std::wstring& text) {
    return !text.empty() && text.find_first_not_of(L"0123456789") == std::wstring::npos;
}

// The assistant's trusted override ([web] api in "service.ini") may point the
// game step at another API server; only web addresses are taken. It is read
// from the install folder, which the installer has just made writable by
// administrators only, never from beside the installer: that is usually a
// download folder any user may write to.
std::wstring apiServer(const std::wstring& installFolder) {
    wchar_t buffer[512] = {};
    // A missing file or key yields an empty string, which fails the scheme test below and so
    // selects the built-in server.
    GetPrivateProfileStringW(L"web", L"api", L"", buffer, 512, inFolder(installFolder, L"service.ini").c_str());
    std::wstring address = buffer;
    if (_wcsnicmp(address.c_str(), L"http://", 7) != 0 && _wcsnicmp(address.c_str(), L"https://", 8) != 0)
        address = ZP_API_SERVER;
    while (!address.empty() && address.back() == L'/')
        address.pop_back();
    return address;
}

// A missing member or one that is not a string gives empty text; GetString may only be called on a
// string value. utf8 selects the decoding, which parseGames asks for on the display name alone.
std::wstring member(const rapidjson::Value& game, const char* name, bool utf8) {
    auto it = game.FindMember(name);
    if (it == game.MemberEnd() || !it->value.IsString())
        return std::wstring();
    const std::string text(it->value.GetString(), it->value.GetStringLength());
    return utf8 ? utility::ustring::utf8ToWString(text) : utility::ustring::toWString(text);
}

}  // namespace

ZPGameVisitor::~ZPGameVisitor() {
    stop();
}

// Returns true only when the fetch was handed to start; in the other cases finish(false) has
// already run on the calling thread before the return.
bool ZPGameVisitor::gameStep(const std::wstring& installFolder, const Finish& finish) {
    logger::doLog(logger::kPerf, L"gameInstaller::pathSetup=%s, id = %s, player id = %s", installFolder.c_str(), kChannelId,
                  kPlayerChannelId);
    const std::wstring file = channelFile();
    utility::ufile::makeDir(utility::ufile::parentDir(file));
    WritePrivateProfileStringW(L"channel", L"openID", kChannelId, file.c_str());
    WritePrivateProfileStringW(L"channel", L"playerOpenID", kPlayerChannelId, file.c_str());
    wchar_t buffer[80] = {};
    // Reading the id back shows whether the write took effect: if nothing was stored, the default
    // "100" comes back and the id is sought in the installer's file name instead.
    GetPrivateProfileStringW(L"channel", L"openID", kNoChannel, buffer, 80, file.c_str());
    std::wstring id = buffer;

    if (!usableId(id)) {
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        const std::wstring fromName = gameIdFromFileName(self);
        if (!usableId(fromName)) {
            finish(false);
            return false;
        }
        logger::doLog(logger::kPerf, L"gameInstaller::newId=%s", fromName.c_str());
        id = fromName;
        WritePrivateProfileStringW(L"channel", L"openID", id.c_str(), file.c_str());
        WritePrivateProfileStringW(L"channel", L"playerOpenID", id.c_str(), file.c_str());
    }
    // Ids of up to four characters are channels, not games to fetch. The "410" written above
    // passes usableId and ends here, while "52013" goes on to the download.
    if (id.size() <= 4) {
        finish(false);
        return false;
    }
    // Both members must be set before start, as work reads them on the other thread.
    installFolder_ = installFolder;
    finish_ = finish;
    start(id);
    return true;
}

std::wstring ZPGameVisitor::gameIdFromFileName(const std::wstring& modulePath) {
    const size_t slash = modulePath.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return std::wstring();
    std::wstring name = modulePath.substr(slash + 1);
    const size_t dot = name.rfind(L'.');
    if (dot == std::wstring::npos)
        return std::wstring();
    name.resize(dot);
    // For "name_1.0.13.52013" the search starts at the underscore and steps over the dots after
    // "1", "0" and "13", leaving "52013". Dots before the underscore do not count.
    size_t at = name.find(L'_');
    for (int i = 0; i < 3 && at != std::wstring::npos; ++i)
        at = name.find(L'.', at + 1);
    if (at == std::wstring::npos)
        return std::wstring();
    const std::wstring id = name.substr(at + 1);
    // A lone digit may be "0", but a longer id must not begin with it: "052" is refused. A copy
    // named "name_1.0.13.52013 (1).exe" also gives no id, since "52013 (1)" is not all digits.
    const bool single = id.size() == 1 && isDigits(id);
    const bool number = id.size() >= 2 && id[0] >= L'1' && id[0] <= L'9' && isDigits(id);
    return single || number ? id : std::wstring();
}

void ZPGameVisitor::start(const std::wstring& gameId) {
    if (worker_.isRunning())
        return;
    worker_.stop(0);
    worker_.start(newRunable(this, &ZPGameVisitor::work, gameId));
}

// The shutdown request comes first, so that work does not take the ended request for a failed
// attempt and begin another. Ending the request then frees a worker that is busy in it, before the
// bounded wait.
void ZPGameVisitor::stop() {
    worker_.shutdown();
    http_.endRequest();
    worker_.stop(1000);
}

void ZPGameVisitor::onError(int code, int systemError) {
    logger::doLog(logger::kError, L"requet gameInfo failed! code = %d err = %d.", code, systemError);
}

// The reply is read into memory by an elevated program: it is bounded like
// every web reply the assistant reads.
bool ZPGameVisitor::onResponse(int contentLength, int statusCode) {
    // A reply without a positive length is refused too, so an empty body never reaches the parser
    // as a success.
    if (statusCode < 200 || statusCode > 299 || contentLength < 1)
        return false;
    if (contentLength > utility::CHttpDownloader::kMaxMemoryReply) {
        logger::doLog(logger::kError, L"gameInfo reply of %d bytes refused", contentLength);
        return false;
    }
    body_.clear();
    return true;
}

bool ZPGameVisitor::onData(const char* data, int size) {
    if (worker_.isShutdown())
        return false;
    // The total is checked again for each block, because the data that arrives may exceed the
    // length announced to onResponse.
    if (body_.size() + static_cast<size_t>(size) > static_cast<size_t>(utility::CHttpDownloader::kMaxMemoryReply)) {
        logger::doLog(logger::kError, L"gameInfo reply longer than %d bytes refused",
                      utility::CHttpDownloader::kMaxMemoryReply);
        return false;
    }
    body_.append(data, size);
    return true;
}

void ZPGameVisitor::work(std::wstring gameId) {
    const std::wstring url = apiServer(installFolder_) + L"/getGameInfo2?appid=" + gameId;
    bool fetched = false;
    for (int attempt = 0; attempt < 3 && !fetched; ++attempt) {
        // Each attempt starts from a closed request and an empty body, so parts of a broken reply
        // cannot run into the next one.
        http_.endRequest();
        body_.clear();
        fetched = http_.initRequest(url, L"Content-Type: application/x-www-form-urlencoded", this) &&
                  http_.sendRequest();
        // At most three attempts are made, with a pause after the first and the second; there is
        // none after the third, and a true result from waitFor gives up early.
        if (!fetched && (attempt == 2 || worker_.waitFor(1000)))
            break;
    }
    bool gamePage = false;
    if (fetched && !worker_.isShutdown()) {
        const std::vector<FetchedGame> games = parseGames(body_);
        // The game page depends on the reply naming at least one game, not on the result of saving
        // the list.
        gamePage = !games.empty();
        saveMergedList(installFolder_, games);
    }
    // Reached on every way out of the loop, so the installation gets its answer after failed
    // attempts or a shutdown as well.
    finish_(gamePage);
}

std::vector<FetchedGame> ZPGameVisitor::parseGames(const std::string& body) {
    std::vector<FetchedGame> games;
    rapidjson::Document doc;
    const rapidjson::Value* result = resultArray(doc, body);
    if (!result)
        return games;
    for (const rapidjson::Value& game : result->GetArray()) {
        if (!game.IsObject())
            continue;
        // Absent fields become empty strings; the game is still added.
        games.push_back({member(game, "app_download_url", false), member(game, "app_package_name", false),
                         member(game, "gamename", true), member(game, "game_slt_url", false)});
    }
    return games;
}

bool ZPGameVisitor::saveMergedList(const std::wstring& installFolder, const std::vector<FetchedGame>& games) {
    const std::wstring path = inFolder(installFolder, gamelist::kFileName);

    // The complete records of the existing list, in file order.
    std::vector<GameRecord> existing;
    // The old list is read completely before the output file is opened on the same path. If it
    // cannot be loaded, existing stays empty and the new list holds just the fetched games.
    utility::XmlDocument old;
    if (old.loadFromFile(path) && old.rootElement()) {
        for (int i = 0; i < old.rootElement()->childCount(); ++i) {
            GameRecord r;
            if (gamelist::readRecord(*old.rootElement()->child(i), r))
                existing.push_back(std::move(r));
        }
        logger::doLog(logger::kPerf, L"load game list : size = %d", static_cast<int>(existing.size()));
    } else {
        logger::doLog(logger::kPerf, L"load gameList error = %d", static_cast<int>(GetLastError()));
    }
    logger::doLog(logger::kPerf, L"save start size %d, %d", static_cast<int>(existing.size()), static_cast<int>(games.size()));

    utility::atomicfile file(path);
    utility::XmlWriter xml(file);
    xml.declaration();
    xml.startElement(gamelist::kRootElement);
    for (const FetchedGame& g : games) {
        // Packages are compared exactly, letter case included. A known game keeps its old record,
        // with its download and install state, instead of being reset to "not installed".
        const bool known = std::any_of(existing.begin(), existing.end(),
                                       [&](const GameRecord& r) { return r.package == g.packageName; });
        if (known)
            continue;
        // Registered for the assistant to download: nothing of it is here yet.
        GameRecord game;
        game.gamename = g.gameName;
        game.installed = L"0";
        game.package = g.packageName;
        game.url = g.downloadUrl;
        // With the folder "D:\Games" and the package "com.example.game" this gives
        // "D:\Games\apk\com.example.game.apk".
        game.apkpath = inFolder(installFolder, L"apk\\") + g.packageName + L".apk";
        game.downloaded = false;
        game.iconUrl = g.iconUrl;
        gamelist::writeRecord(xml, game);
    }
    for (const GameRecord& r : existing)
        gamelist::writeRecord(xml, r);
    xml.endElement();
    xml.flush();
    // The new list counts as saved only if the commit succeeds, so its result is the method's
    // result.
    return file.commit();
}
