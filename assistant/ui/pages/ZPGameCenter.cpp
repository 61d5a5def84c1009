/*
 * Connects the game web page with the assistant in both directions. Calls from the page arrive
 * through the command table given to ZPWebPage and are answered from the game model, or passed on
 * to the player model or host_. Calls to the page leave through callPage with text arguments. From
 * construction to destruction the game model also reports status changes here, and they are
 * forwarded to the page.
 */
#include "assistant/ui/pages/ZPGameCenter.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "assistant/emulator/AndroidNames.h"
#include "assistant/emulator/ZPPlayerModel.h"
#include "assistant/games/ZPGameModel.h"
#include "assistant/services/WebServices.h"
#include "utility/log/logger.h"
#include "utility/system/ustring.h"

using utility::logger;
using utility::ustring;

// In the entries written out here, the number after the id matches the arguments the handler reads
// by position: downloadGame has 5 and uses args[0] to args[4], so both must change together. The
// table is built before games_ and player_ are initialised, because the base class is constructed
// first. The lambdas merely store this, and must not run until the constructor is done.
ZPGameCenter::ZPGameCenter(ZPGameModel& games, ZPPlayerModel& player)
    : ZPWebPage(pageUrl(), L"game web loaded",
                {
                    versionCommand(CmdGetVersion),
                    {L"startGame", CmdStartGame, 1, [this](const Args& args, VARIANT*) { startGame(args[0]); },
                     L"from web: start app. size = %d"},
                    {L"installLocaltionApk", CmdInstallLocalApk, 0,
                     [this](const Args&, VARIANT*) {
                         logger::doLog(logger::kPerf, L"from web: install local apk");
                         // The host may be null, so each handler that needs it tests it first.
                         if (host_)
                             host_->addLocalApk();
                     }},
                    {L"getGameList", CmdGetGameList, 0,
                     [this](const Args&, VARIANT* result) {
                         logger::doLog(logger::kPerf, L"from web: get current games");
                         // The result argument carries the list back to the calling script as
                         // text.
                         setText(result, gameListJson());
                     }},
                    {L"downloadGame", CmdDownloadGame, 5, [this](const Args& args, VARIANT*) { downloadGame(args); },
                     L"from web: add game. size = %d"},
                    {L"showMessagebox", CmdShowMessagebox, 3,
                     [this](const Args& args, VARIANT*) {
                         logger::doLog(logger::kPerf, L"show message box");
                         if (host_)
                             host_->showMessage(args[0], args[1], args[2]);
                     }},
                    {L"showPackageCenter", CmdShowPackageCenter, 3,
                     [this](const Args& args, VARIANT*) {
                         if (host_)
                             host_->showPackageCenter(args[0], args[1], args[2]);
                     }},
                    otherCommand(this, CmdOtherCommand),
                    refreshCommand(this, CmdRefresh, L"game from web update"),
                }),
      games_(games),
      player_(player) {
    // The model keeps a function that holds this, so the destructor has to take it back.
    games_.setStatusPage([this](const std::wstring& package, int status) { changeGameStatus(package, status); });
}

ZPGameCenter::~ZPGameCenter() {
    // Without this the next status change would call into a destroyed page.
    games_.setStatusPage(nullptr);
}

std::wstring ZPGameCenter::pageUrl() {
    return webservices::pageServer() + L"/kthelper/index.html";
}

void ZPGameCenter::changeGameStatus(const std::wstring& package, int status) {
    // The status travels as decimal text: status 3 of com.a.b is sent as "com.a.b" and "3".
    callPage(L"changeGameStatus", {package, std::to_wstring(status)});
}

void ZPGameCenter::searchGame(const std::wstring& text) {
    logger::doLog(logger::kPerf, L"doSearch_jS searchText = %s", text.c_str());
    callPage(L"searchGame", {text});
}

void ZPGameCenter::getGameInfo(const std::wstring& package) {
    logger::doLog(logger::kPerf, L"showGameIntruction package = %s", package.c_str());
    callPage(L"getGameInfo", {package});
}

void ZPGameCenter::jumpToGameCenter(const std::wstring& a1, const std::wstring& a2, const std::wstring& a3) {
    logger::doLog(logger::kPerf, L"showGameCenter arg1 = %s, arg2 = %s, arg3 = %s", a1.c_str(), a2.c_str(), a3.c_str());
    callPage(L"jumpToGameCenter", {a1, a2, a3});
}

// Writes one object per record, for example {"data":[{"app_package_name":"com.a.b","status":1}]}.
// With no games the array is empty but data is still present. A package with several records
// appears once for each.
std::wstring ZPGameCenter::gameListJson() const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("data");
    writer.StartArray();
    for (const GameRecord& r : games_.allGames()) {
        // The writer works in UTF-8, so names are converted on the way in and the whole text is
        // converted back at the end.
        const std::string package = ustring::toUtf8(r.package);
        writer.StartObject();
        writer.Key("app_package_name");
        writer.String(package.c_str(), static_cast<rapidjson::SizeType>(package.size()));
        writer.Key("status");
        writer.Int(r.status);
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    return ustring::utf8ToWString(std::string(buffer.GetString(), buffer.GetSize()));
}

HRESULT ZPGameCenter::getIdOfName(const wchar_t* name, LONG& id) {
    // A null name is logged as empty text, since it must not reach %s; the lookup itself is left
    // to the base class.
    logger::doLog(logger::kPerf, L"ie action szName = %s", name ? name : L"");
    return ZPWebPage::getIdOfName(name, id);
}

// The package names the game's files and its app in the emulator; the
// download and icon addresses are fetched (a page may leave the icon out).
void ZPGameCenter::downloadGame(const Args& args) {
    if (!host_)
        return;
    // args[0] must be a valid package name and args[2] a web address. args[3] may be empty, but if
    // filled it has to pass the same address test. One failed test refuses the whole request: it
    // is logged and the host is not called.
    if (!androidnames::isValidPackage(args[0]) || !webservices::isWebAddress(args[2]) ||
        (!args[3].empty() && !webservices::isWebAddress(args[3]))) {
        logger::doLog(logger::kError, L"downloadGame refused package = %s, url = %s", args[0].c_str(),
                      args[2].c_str());
        return;
    }
    host_->addWebGame(args[0], args[1], args[2], args[3], args[4]);
}

void ZPGameCenter::startGame(const std::wstring& package) {
    // Readiness comes first, so the user is told about the emulator even when the game is unknown.
    if (!player_.playerReady()) {
        if (host_)
            host_->showPlayerNotReady();
        return;
    }
    // Lookup and launch both use index 0, so the copies in further instances are not started from
    // here. The activity comes from the stored record and not from the page, and a package without
    // a record is ignored.
    if (const GameRecord* record = games_.find(package, 0))
        player_.runApp(0, record->package, record->activity);
}
