#include "assistant/games/ZPRecommendFeed.h"
#include "assistant/services/ZPStatics.h"
#include "assistant/ui/rows/ZPGratefulGameItem.h"

#include "tests/support/TestSupport.h"
#include "tests/support/WebStub.h"

#include <gtest/gtest.h>

#include <string>

// The recommendations feed against the web stand-in's "/getMenuList" and
// "/getNewGameList": what it takes from a reply, what it refuses, and that
// every run ends with the list handed to the main thread, also an empty one.
namespace {

// The id and size go in unquoted, so a caller can pass "\"3\"" to make a JSON string where a
// number is expected. The package is not escaped either: a backslash in it has to arrive already
// doubled for JSON.
std::string game(const std::string& id, const std::string& package, const std::string& icon = "http://i.example/a.png",
                 const std::string& size = "1048576") {
    return "{\"id\":" + id + ",\"gamename\":\"g" + package + "\",\"game_size\":" + size +
           ",\"app_package_name\":\"" + package + "\",\"game_slt_url\":\"" + icon +
           "\",\"app_download_url\":\"http://d.example/" + package + ".apk\"}";
}

std::string menu(const std::string& name, const std::string& games) {
    return "{\"menuname\":\"" + name + "\",\"data\":[" + games + "]}";
}

// Written as UTF-8 bytes, so the value does not depend on the character set the compiler uses for
// narrow strings.
const std::string kHot = "\xE7\x83\xAD\xE9\x97\xA8\xE6\x8E\xA8\xE8\x8D\x90";  // 热门推荐
const std::string kChoice = "\xE7\xB2\xBE\xE5\x93\x81";                        // 精品

std::vector<std::wstring> packagesOf(const std::vector<RecommendedGame>& games) {
    std::vector<std::wstring> out;
    for (const RecommendedGame& g : games)
        out.push_back(g.package);
    return out;
}

TEST(RecommendFeedParse, TakesTheHotMenuOnlyAndRefusesWhatCouldMisleadTheAssistant) {
    std::string ten;
    for (int i = 0; i < 10; ++i)
        ten += (i ? "," : "") + game(std::to_string(i), "com.g" + std::to_string(i));
    // The expected packages also show how far the reading goes. A refused game is skipped and the
    // next one is still read, which is why com.ok comes through after five bad entries. A hot menu
    // without data stops the reading instead, so com.a in the second hot menu is not taken.
    struct Case {
        const char* what;
        std::string body;
        std::vector<std::wstring> packages;
    } cases[] = {
        {"ten games give eight", "{\"result\":[" + menu(kHot, ten) + "]}",
         {L"com.g0", L"com.g1", L"com.g2", L"com.g3", L"com.g4", L"com.g5", L"com.g6", L"com.g7"}},
        {"only the hot menu", "{\"result\":[" + menu(kChoice, game("1", "com.a")) + "," + menu(kHot, game("2", "com.b")) + "]}",
         {L"com.b"}},
        {"a string id, a bad package, a file icon and an invalid size are skipped",
         "{\"result\":[" +
             menu(kHot, game("\"3\"", "com.s") + "," + game("4", "..\\\\evil") + "," + game("5", "com.x y") + "," +
                            game("6", "com.f", "file:///C:/a.png") + "," + game("7", "com.n", "http://i/a.png", "\"9\"") +
                            "," + game("8", "com.ok")) +
             "]}",
         {L"com.ok"}},
        {"a menu without data ends the reading", "{\"result\":[{\"menuname\":\"" + kHot + "\"}," + menu(kHot, game("1", "com.a")) + "]}",
         {}},
        {"not JSON", "<html>busy</html>", {}},
        {"no result", "{\"data\":[]}", {}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.packages, packagesOf(ZPRecommendFeed::parseMenus(c.body)));
    }

    const std::vector<RecommendedGame> one =
        ZPRecommendFeed::parseMenus("{\"result\":[" + menu(kHot, game("42", "com.one", "http://i/x.png", "52428800")) + "]}");
    ASSERT_EQ(1u, one.size());
    EXPECT_EQ(42, one[0].id);
    EXPECT_EQ(L"gcom.one", one[0].gamename);
    EXPECT_EQ(L"http://i/x.png", one[0].iconUrl);
    EXPECT_EQ(L"http://d.example/com.one.apk", one[0].url);
    // Sizes are whole units of 1048576 bytes, rounded down: 52428800 / 1048576 is 50, while
    // 1048575 is one byte short of the first unit and gives 0.
    EXPECT_EQ(L"50M", ZPGratefulGameItem::sizeText(one[0].size));
    EXPECT_EQ(L"0M", ZPGratefulGameItem::sizeText(1048575));
}

TEST(RecommendFeedParse, SearchTipIsTheFirstNewGamesName) {
    EXPECT_EQ(L"三国志", ZPRecommendFeed::parseSearchTip("{\"result\":[{\"gamename\":\"\xE4\xB8\x89\xE5\x9B\xBD\xE5\xBF\x97\"},{\"gamename\":\"b\"}]}"));
    // An empty array, a name that is a number, a result that is an object, a top-level array and
    // text that is not JSON all give an empty tip.
    for (const char* body : {"{\"result\":[]}", "{\"result\":[{\"gamename\":5}]}", "{\"result\":{}}", "[1]", "x"})
        EXPECT_EQ(L"", ZPRecommendFeed::parseSearchTip(body)) << body;
}

// Runs over the stand-in; the statistics service gives the signed query its
// machine identity at once.
class RecommendFeedTest : public test::TempDirTest {
protected:
    static void SetUpTestSuite() {
        writeSettings(stubUrl());
        ZPStatics::instance().start();
    }
    static void TearDownTestSuite() {
        ZPStatics::instance().stop();
        DeleteFileW((test::binDir() + L"service.ini").c_str());
    }
    // Narrows the address character by character, which is correct as long as it is plain ASCII.
    static std::string stubUrl() {
        const std::wstring url = test::WebStub::url(L"");
        return std::string(url.begin(), url.end());
    }
    static void writeSettings(const std::string& feed) {
        test::writeFile(test::binDir() + L"service.ini", "[web]\r\napi=" + stubUrl() + "\r\nfeed=" + feed + "\r\n");
    }
    void TearDown() override {
        for (const char* name : {"feed-getMenuList.json", "feed-getMenuList.delay", "feed-getNewGameList.json"})
            test::WebStub::unpublish(name);
        test::TempDirTest::TearDown();
    }
    // One whole run; false when the list never arrived.
    bool run(ZPRecommendFeed& feed, DWORD timeoutMs = 30000) {
        bool ready = false;
        feed.onListReady = [&] { ready = true; };
        feed.startFeed();
        return test::pumpUntil([&] { return ready; }, timeoutMs);
    }
};

TEST_F(RecommendFeedTest, TheListArrivesWithIconsAndTheSearchTip) {
    // One of the three games gets an icon, so the same run covers both a stored icon and a missing
    // one.
    ASSERT_TRUE(test::WebStub::publish("icon-io.appium.settings.png",
                                       test::readFile(std::wstring(ZP_FIXTURE_DIR) + L"images\\icon48x40.png")));
    ZPRecommendFeed feed(dir_ + L"\\imagecache\\");
    std::wstring tip;
    feed.onSearchTip = [&](const std::wstring& text) { tip = text; };
    ASSERT_TRUE(run(feed));
    EXPECT_EQ((std::vector<std::wstring>{L"io.appium.settings", L"com.morlex.sanguo", L"com.morlex.xiaoxiaole"}),
              packagesOf(feed.games()));
    EXPECT_EQ(L"设置", feed.games()[0].gamename);
    EXPECT_EQ(test::readFile(std::wstring(ZP_FIXTURE_DIR) + L"images\\icon48x40.png"),
              test::readFile(feed.iconPath(L"io.appium.settings")));
    // An icon the server does not have leaves no file: the row keeps its default.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(feed.iconPath(L"com.morlex.sanguo").c_str()));
    // The tip is waited for on its own, because run returns as soon as the list is there and the
    // tip may come later.
    ASSERT_TRUE(test::pumpUntil([&] { return !tip.empty(); }, 5000));
    EXPECT_EQ(L"三国志", tip);
    EXPECT_EQ(L"三国志", feed.searchTip());

    const auto menus = test::WebStub::receivedBy("getMenuList");
    ASSERT_FALSE(menus.empty());
    EXPECT_EQ(0u, menus.back().pathAndQuery.find("/getMenuList?listtype=997&"));
    EXPECT_NE(std::string::npos, menus.back().pathAndQuery.find("&sign="));
    const auto newGames = test::WebStub::receivedBy("getNewGameList");
    ASSERT_FALSE(newGames.empty());
    EXPECT_EQ(0u, newGames.back().pathAndQuery.find("/getNewGameList?listtype=10&"));
    const std::string tail = "&appname=default";
    // The last occurrence has to start exactly the tail's length before the end, so the query ends
    // with it. With a query of 50 characters and a tail of 16, that is position 34.
    EXPECT_EQ(newGames.back().pathAndQuery.size() - tail.size(), newGames.back().pathAndQuery.rfind(tail));
}

TEST_F(RecommendFeedTest, BrokenRepliesGiveAnEmptyListThatStillArrives) {
    // Each body must still lead to a list that arrives. For the deep one, a parser that called
    // itself for each bracket would run out of stack long before three million levels.
    struct Case {
        const char* what;
        std::string body;
    } cases[] = {
        {"malformed", "{\"result\":[{\"menuname\":"},
        {"empty", ""},
        {"no games", "{\"result\":[]}"},
        // Larger than any reply the feed reads into memory.
        {"huge", "{\"result\":[" + std::string(5 * 1024 * 1024, ' ') + "]}"},
        // Within the size limit, nested three million deep.
        {"deep", std::string(3000000, '[')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(test::WebStub::publish("feed-getMenuList.json", c.body));
        ZPRecommendFeed feed(dir_ + L"\\imagecache\\");
        ASSERT_TRUE(run(feed));
        EXPECT_TRUE(feed.games().empty());
    }
}

TEST_F(RecommendFeedTest, AnUnreachableServerIsTriedThreeTimesThenTheEmptyListArrives) {
    ZPRecommendFeed feed(dir_ + L"\\imagecache\\");
    // The address is changed after the feed is constructed and still takes effect, so the feed
    // reads it no earlier than its start.
    writeSettings("http://127.0.0.1:9");
    const DWORD start = GetTickCount();
    const bool arrived = run(feed);
    const DWORD took = GetTickCount() - start;
    // Restored before the first assertion, since a failed ASSERT leaves the test and would pass
    // the dead address on to the next ones.
    writeSettings(stubUrl());
    ASSERT_TRUE(arrived);
    EXPECT_TRUE(feed.games().empty());
    EXPECT_GE(took, 2 * ZPRecommendFeed::kRetryDelayMs) << "two pauses between three attempts";
}

TEST_F(RecommendFeedTest, ShutdownEndsASlowRequestAndNothingArrivesAfterwards) {
    ASSERT_TRUE(test::WebStub::publish("feed-getMenuList.delay", "20000"));
    ZPRecommendFeed feed(dir_ + L"\\imagecache\\");
    bool ready = false;
    feed.onListReady = [&] { ready = true; };
    feed.startFeed();
    // Gives the request time to get under way, so that shutdown meets it while the reply is held
    // back.
    test::pumpFor(1000);
    const DWORD start = GetTickCount();
    feed.shutdown();
    // The unsigned difference stays right even if the tick counter wraps in between. Staying under
    // 3000 shows that shutdown breaks off the request instead of waiting for the reply.
    EXPECT_LT(GetTickCount() - start, 3000u);
    // Pumps on, so that a handover already queued for the main thread would run and be noticed.
    test::pumpFor(500);
    EXPECT_FALSE(ready);
}

}  // namespace
