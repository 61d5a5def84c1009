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

namespace {

const wchar_t* const kCommands[] = {
    L"getVersion",      L"startGame",         L"installLocaltionApk", L"getGameList", L"downloadGame",
    L"showMessagebox",  L"showPackageCenter", L"otherCommand",        L"reFresh",
};

}  // namespace

ZPGameCenter::ZPGameCenter(ZPGameModel& games, ZPPlayerModel& player)
    : ZPWebPage(pageUrl(), this, L"game web loaded"), games_(games), player_(player) {
    games_.setStatusPage([this](const std::wstring& package, int status) { changeGameStatus(package, status); });
}

ZPGameCenter::~ZPGameCenter() {
    games_.setStatusPage(nullptr);
}

std::wstring ZPGameCenter::pageUrl() {
    return webservices::pageServer() + L"/kthelper/index.html";
}

void ZPGameCenter::changeGameStatus(const std::wstring& package, int status) {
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

std::wstring ZPGameCenter::gameListJson() const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("data");
    writer.StartArray();
    for (const GameRecord& r : games_.allGames()) {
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
    logger::doLog(logger::kPerf, L"ie action szName = %s", name ? name : L"");
    id = -1;
    for (LONG i = 0; name && i < static_cast<LONG>(sizeof(kCommands) / sizeof(kCommands[0])); ++i) {
        if (wcscmp(name, kCommands[i]) == 0) {
            id = i + 1;
            return S_OK;
        }
    }
    return DISP_E_UNKNOWNNAME;
}

HRESULT ZPGameCenter::invoke(LONG id, const std::vector<std::wstring>& args, VARIANT* result) {
    switch (id) {
    case CmdGetVersion:
        answerVersion(result);
        break;
    case CmdStartGame:
        logger::doLog(logger::kPerf, L"from web: start app. size = %d", static_cast<int>(args.size()));
        if (!args.empty())
            startGame(args[0]);
        break;
    case CmdInstallLocalApk:
        logger::doLog(logger::kPerf, L"from web: install local apk");
        if (host_)
            host_->addLocalApk();
        break;
    case CmdGetGameList:
        logger::doLog(logger::kPerf, L"from web: get current games");
        setText(result, gameListJson());
        break;
    case CmdDownloadGame:
        logger::doLog(logger::kPerf, L"from web: add game. size = %d", static_cast<int>(args.size()));
        if (args.size() < 5 || !host_)
            break;
        // The package names the game's files and its app in the emulator; the
        // download and icon addresses are fetched (a page may leave the icon
        // out).
        if (!androidnames::isValidPackage(args[0]) || !webservices::isWebAddress(args[2]) ||
            (!args[3].empty() && !webservices::isWebAddress(args[3]))) {
            logger::doLog(logger::kError, L"downloadGame refused package = %s, url = %s", args[0].c_str(),
                          args[2].c_str());
            break;
        }
        host_->addWebGame(args[0], args[1], args[2], args[3], args[4]);
        break;
    case CmdShowMessagebox:
        if (args.size() >= 3) {
            logger::doLog(logger::kPerf, L"show message box");
            if (host_)
                host_->showMessage(args[0], args[1], args[2]);
        }
        break;
    case CmdShowPackageCenter:
        if (args.size() >= 3 && host_)
            host_->showPackageCenter(args[0], args[1], args[2]);
        break;
    case CmdOtherCommand:
        otherCommand(args);
        break;
    case CmdRefresh:
        logger::doLog(logger::kPerf, L"game from web update");
        refresh(args.empty() ? std::wstring() : args[0]);
        break;
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
    return S_OK;
}

void ZPGameCenter::startGame(const std::wstring& package) {
    if (!player_.playerReady()) {
        if (host_)
            host_->showPlayerNotReady();
        return;
    }
    if (const GameRecord* record = games_.find(package, 0))
        player_.runApp(0, record->package, record->activity);
}
