/*
 * Fetches the recommended games, a search suggestion and the games' icons in one pass on the
 * downloader's worker. run goes through the steps in order: the menu list with retries, the
 * newest-games list for the suggestion, then the missing icons, and last it stores the list and
 * announces it. Results are handed over through task_, so the callbacks don't run inside run
 * itself. Each waitFor that answers false means shutdown has begun and ends the work early. The
 * two parse functions depend only on the reply body they are given.
 */
#include "assistant/games/ZPRecommendFeed.h"

#include "assistant/emulator/AndroidNames.h"
#include "assistant/games/WebQuery.h"
#include "assistant/services/JsonReply.h"
#include "assistant/services/WebServices.h"
#include "utility/log/logger.h"
#include "utility/system/ufile.h"
#include "utility/system/ustring.h"

using utility::logger;
using utility::ufile;
using utility::ustring;

namespace {

// All six fields must be present with the right type before a Get call is made, as RapidJSON
// requires the matching type. A size of 3000000000 fails IsInt and drops the game, as does an id
// sent as the string "12". out may be partly filled when the answer is false, so the caller has to
// discard it.
bool readGame(const rapidjson::Value& game, RecommendedGame& out) {
    if (!game.IsObject())
        return false;
    auto id = game.FindMember("id");
    auto name = game.FindMember("gamename");
    auto size = game.FindMember("game_size");
    auto package = game.FindMember("app_package_name");
    auto icon = game.FindMember("game_slt_url");
    auto url = game.FindMember("app_download_url");
    const auto end = game.MemberEnd();
    if (id == end || !id->value.IsInt() || name == end || !name->value.IsString() || size == end ||
        !size->value.IsInt() || package == end || !package->value.IsString() || icon == end ||
        !icon->value.IsString() || url == end || !url->value.IsString())
        return false;
    out.id = id->value.GetInt();
    out.gamename = ustring::utf8ToWString(name->value.GetString());
    out.size = size->value.GetInt();
    out.package = ustring::utf8ToWString(package->value.GetString());
    out.iconUrl = ustring::toWString(icon->value.GetString());
    out.url = ustring::utf8ToWString(url->value.GetString());
    // The package names an icon file and the emulator's app; the addresses
    // are fetched. Anything else from the feed is refused here.
    if (!androidnames::isValidPackage(out.package) || !webservices::isWebAddress(out.iconUrl) ||
        !webservices::isWebAddress(out.url)) {
        logger::doLog(logger::kError, L"recommended game refused: package = %s", out.package.c_str());
        return false;
    }
    return true;
}

}  // namespace

ZPRecommendFeed& ZPRecommendFeed::instance() {
    static ZPRecommendFeed feed(ufile::applicationDir() + L"imagecache\\");
    return feed;
}

ZPRecommendFeed::ZPRecommendFeed(std::wstring iconDir) : iconDir_(std::move(iconDir)) {}

// Queued callbacks and the worker both use this object, so they are stopped before its members go
// away.
ZPRecommendFeed::~ZPRecommendFeed() {
    shutdown();
}

std::vector<RecommendedGame> ZPRecommendFeed::parseMenus(const std::string& body) {
    std::vector<RecommendedGame> games;
    rapidjson::Document doc;
    const rapidjson::Value* menus = resultArray(doc, body);
    if (!menus)
        return games;
    for (const rapidjson::Value& menu : menus->GetArray()) {
        if (!menu.IsObject())
            continue;
        auto menuName = menu.FindMember("menuname");
        // Only a menu that carries a different name is skipped; one whose name is missing or not a
        // string is read as if it matched.
        if (menuName != menu.MemberEnd() && menuName->value.IsString() &&
            ustring::utf8ToWString(menuName->value.GetString()) != L"热门推荐")
            continue;
        auto data = menu.FindMember("data");
        // A matching menu without a data array ends the parse, and the games gathered from earlier
        // menus are still returned.
        if (data == menu.MemberEnd() || !data->value.IsArray())
            return games;
        for (const rapidjson::Value& game : data->value.GetArray()) {
            // The limit counts accepted games across all menus, so refused entries use up no
            // place. The break leaves only this menu; later ones then add nothing.
            if (games.size() >= kMaxGames)
                break;
            RecommendedGame entry;
            if (readGame(game, entry))
                games.push_back(std::move(entry));
        }
    }
    return games;
}

std::wstring ZPRecommendFeed::parseSearchTip(const std::string& body) {
    rapidjson::Document doc;
    const rapidjson::Value* games = resultArray(doc, body);
    // The emptiness test must come before the index below, since element 0 of an empty array is
    // invalid. Only the first game is looked at: if it is unusable there is no tip, even when the
    // second has a name.
    if (!games || games->Empty())
        return std::wstring();
    const rapidjson::Value& first = (*games)[0];
    if (!first.IsObject())
        return std::wstring();
    auto name = first.FindMember("gamename");
    if (name == first.MemberEnd() || !name->value.IsString())
        return std::wstring();
    return ustring::utf8ToWString(name->value.GetString());
}

void ZPRecommendFeed::startFeed() {
    // Ends an earlier run first, so that two runs never write games_ at the same time.
    shutdown();
    downloader_.start(newRunable(this, &ZPRecommendFeed::run));
}

void ZPRecommendFeed::shutdown() {
    // The downloader goes first because its worker is what posts to task_; in the other order run
    // could still post after task_ had been stopped.
    downloader_.stop();
    task_.stop();
}

void ZPRecommendFeed::run() {
    std::vector<RecommendedGame> games;
    for (int attempt = 1; attempt <= kMenuAttempts; ++attempt) {
        std::string body;
        const std::wstring menus = webservices::feedServer() + L"/getMenuList" + webquery::signedQuery(L"997");
        // Only a failed transfer is retried. A reply that arrives but holds no usable games ends
        // the loop as well, with an empty list.
        if (downloader_.download2mem(body, menus)) {
            games = parseMenus(body);
            break;
        }
        logger::doLog(logger::kError, L"getMenuList failed, attempt %d", attempt);
        // The last attempt is not followed by a delay. When every attempt fails, the run goes on
        // with no games and still reports the list as ready.
        if (attempt < kMenuAttempts && !downloader_.waitFor(kRetryDelayMs))
            break;
    }
    // Everything after the menus is skipped once shutdown has begun.
    if (!downloader_.waitFor(0))
        return;

    std::string body;
    const std::wstring newGames =
        webservices::feedServer() + L"/getNewGameList" + webquery::signedQuery(L"10") + L"&appname=default";
    if (downloader_.download2mem(body, newGames)) {
        const std::wstring tip = parseSearchTip(body);
        if (!tip.empty()) {
            // tip is captured by value because the local is gone by the time the callback may run.
            // Storing it in searchTip_ as well keeps it available when no onSearchTip is set.
            task_.post([this, tip] {
                searchTip_ = tip;
                if (onSearchTip)
                    onSearchTip(tip);
            });
        }
    }

    if (!ufile::pathFileExist(iconDir_))
        ufile::makeDir(iconDir_);
    for (const RecommendedGame& game : games) {
        // Checked before each icon so that shutdown needn't wait for the whole list. Leaving here
        // publishes nothing, and games_ keeps its previous content.
        if (!downloader_.waitFor(0))
            return;
        const std::wstring icon = iconPath(game.package);
        // An icon already on disk is not fetched again. A failed download is only logged, and the
        // game stays in the list without its icon.
        if (!ufile::pathFileExist(icon) && !downloader_.download2file(game.iconUrl, icon, nullptr))
            logger::doLog(logger::kError, L"recommended icon failed: %s", game.package.c_str());
    }
    logger::doLog(logger::kPerf, L"recommended games: %d", static_cast<int>(games.size()));
    // Stored before the post, so onListReady finds the new list in place; by then every icon has
    // been tried.
    games_ = std::move(games);
    task_.post([this] {
        if (onListReady)
            onListReady();
    });
}
