#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <map>

#include "assistant/games/WebQuery.h"
#include "assistant/services/MachineIdentity.h"
#include "assistant/services/Md5.h"
#include "assistant/services/WebServices.h"
#include "assistant/services/ZPStatics.h"
#include "tests/support/LogWatch.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WebStub.h"
#include "utility/system/ufile.h"
#include "utility/system/ustring.h"

namespace {

// The trusted overrides beside the test program, and the user's choices.
std::wstring servicePath() {
    return test::binDir() + L"service.ini";
}

std::wstring settingPath() {
    return test::binDir() + L"setting.ini";
}

std::wstring identityPath() {
    return utility::ufile::appdataDir() + L"\\morlex_assistant.data";
}

std::wstring channelPath() {
    return utility::ufile::appdataDir() + L"\\Morlex\\assistant\\channel.ini";
}

void setWeb(const wchar_t* key, const std::wstring& value) {
    WritePrivateProfileStringW(L"web", key, value.c_str(), servicePath().c_str());
}

std::string utf16(const std::wstring& text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

// "a=1&b=2" (after the "?") as a map; a repeated key keeps all values.
std::multimap<std::string, std::string> parseQuery(const std::string& pathAndQuery) {
    std::multimap<std::string, std::string> values;
    size_t q = pathAndQuery.find('?');
    std::vector<std::string> pairs;
    utility::ustring::split(pairs, pathAndQuery.substr(q == std::string::npos ? 0 : q + 1), "&");
    for (const std::string& pair : pairs) {
        size_t eq = pair.find('=');
        values.emplace(pair.substr(0, eq), eq == std::string::npos ? "" : pair.substr(eq + 1));
    }
    return values;
}

std::string one(const std::multimap<std::string, std::string>& query, const std::string& key) {
    EXPECT_EQ(1u, query.count(key)) << key;
    auto it = query.find(key);
    return it == query.end() ? std::string() : it->second;
}

bool isDigits(const std::string& text, size_t count) {
    return text.size() == count && text.find_first_not_of("0123456789") == std::string::npos;
}

// A loopback server that takes connections into its backlog and never answers:
// the network is slow.
class SilentServer {
public:
    SilentServer() {
        socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int size = sizeof(address);
        if (bind(socket_, reinterpret_cast<sockaddr*>(&address), size) == 0 && listen(socket_, 8) == 0 &&
            getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { closesocket(socket_); }
    std::wstring url() const { return L"http://127.0.0.1:" + std::to_wstring(port_); }

private:
    SOCKET socket_ = INVALID_SOCKET;
    int port_ = 0;
};

// A loopback address nobody listens on: the network is down.
std::wstring closedServerUrl() {
    SilentServer gone;
    return gone.url();
}

class StaticsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
    }
    static void TearDownTestSuite() { WSACleanup(); }

    void SetUp() override { clean(); }
    void TearDown() override { clean(); }

    void clean() {
        DeleteFileW(servicePath().c_str());
        WritePrivateProfileStringW(L"web", nullptr, nullptr, settingPath().c_str());
        DeleteFileW(channelPath().c_str());
    }
};

TEST_F(StaticsTest, WebSettingsOverrideTheBuiltInValuesAndBadOnesAreRefused) {
    const std::wstring builtInApi = webservices::apiServer();
    const std::string builtInKey = webservices::signingKey();
    EXPECT_EQ(11u, builtInKey.size());
    EXPECT_EQ(900000u, webservices::onlineReportInterval());

    // The user's choices, which any user may change, override nothing.
    for (const wchar_t* key : {L"api", L"feed"})
        WritePrivateProfileStringW(L"web", key, L"http://user.example.test", settingPath().c_str());
    WritePrivateProfileStringW(L"web", L"signkey", L"userskey123", settingPath().c_str());
    EXPECT_EQ(builtInApi, webservices::apiServer());
    EXPECT_EQ(builtInKey, webservices::signingKey());
    EXPECT_EQ(std::wstring::npos, webservices::feedServer().find(L"user.example"));

    setWeb(L"api", L"http://api.example.test:8080/");
    setWeb(L"feed", L"https://feed.example.test");
    setWeb(L"page", L"file:///C:/pages");
    setWeb(L"signkey", L"abcdefghijk");
    setWeb(L"reportinterval", L"1500");
    EXPECT_EQ(L"http://api.example.test:8080", webservices::apiServer());
    EXPECT_EQ(L"api.example.test:8080", webservices::apiHost());
    EXPECT_EQ(L"https://feed.example.test", webservices::feedServer());
    EXPECT_EQ(0u, webservices::pageServer().find(L"http"));
    EXPECT_EQ("abcdefghijk", webservices::signingKey());
    EXPECT_EQ(1500u, webservices::onlineReportInterval());

    for (const wchar_t* bad : {L"999", L"15s", L"-1"}) {
        setWeb(L"reportinterval", bad);
        EXPECT_EQ(900000u, webservices::onlineReportInterval()) << bad;
    }
    setWeb(L"api", L"api.example.test");
    EXPECT_EQ(builtInApi, webservices::apiServer());
}

// No statistics service runs in this process, so the identity is empty at
// once; the signature is recomputed here from its definition.
TEST_F(StaticsTest, LiveQueriesCarryChannelTimeArchitectureAndTheConfiguredKey) {
    setWeb(L"signkey", L"testkey4242");
    test::LogWatch log;
    DWORD before = GetTickCount();
    std::string common = utility::ustring::toString(webquery::commonQuery());
    std::string signedText = utility::ustring::toString(webquery::signedQuery(L"997"));
    EXPECT_LT(GetTickCount() - before, 3000u);  // neither waited for the identity

    auto query = parseQuery(common);
    EXPECT_EQ(0u, common.find("?pid=zphelper&openID=100&sv=010013&t="));
    EXPECT_TRUE(isDigits(one(query, "t"), 14));
    std::string arch = one(query, "architecture");
    EXPECT_TRUE(arch == "x64" || arch == "x86") << arch;
    EXPECT_EQ("", one(query, "m"));
    EXPECT_EQ(common.size() - 3, common.rfind("&m="));
    EXPECT_TRUE(log.has(L"machine id not ready: the request goes without it"));

    query = parseQuery(signedText);
    std::string time = one(query, "time");
    EXPECT_TRUE(isDigits(time, 14));
    EXPECT_EQ("100", one(query, "openID"));
    EXPECT_EQ(md5Hex("010997" + time + "testkey4242"), one(query, "sign"));

    ASSERT_TRUE(utility::ufile::makeDir(utility::ufile::parentDir(channelPath())));
    ASSERT_TRUE(test::writeFile(channelPath(), "[channel]\r\nopenID=4321\r\n"));
    EXPECT_EQ("4321", one(parseQuery(utility::ustring::toString(webquery::commonQuery())), "openID"));
}

// The identity file is kept across runs when it is sound and replaced when it
// is missing or too short to be an identity.
TEST_F(StaticsTest, MachineIdComesFromTheIdentityFile) {
    const std::wstring stored = L"2-0123456789abcdef0123456789abcdef";
    struct Case {
        const char* name;
        bool exists;
        std::string content;
        bool kept;
    } cases[] = {
        {"sound", true, utf16(stored), true},
        {"missing", false, "", false},
        {"damaged", true, std::string(30, 'x'), false},
    };
    const std::wstring fresh = utility::ustring::utf8ToWString(machineidentity::hashFromMachine());
    for (const Case& c : cases) {
        DeleteFileW(identityPath().c_str());
        if (c.exists) {
            ASSERT_TRUE(test::writeFile(identityPath(), c.content));
        }
        ZPStatics statics;
        EXPECT_EQ(L"", statics.machineId()) << c.name;  // not started: no wait, no identity
        statics.start();
        std::wstring id = statics.machineId();
        EXPECT_EQ(c.kept ? stored : fresh, id) << c.name;
        EXPECT_EQ(utf16(id), test::readFile(identityPath())) << c.name;
        DWORD before = GetTickCount();
        statics.stop();
        EXPECT_LT(GetTickCount() - before, 1000u) << c.name;  // the first 8 s wait is cut short
    }
}

std::vector<test::WebStub::Received> waitForReceived(const std::string& name, size_t count, DWORD ms) {
    std::vector<test::WebStub::Received> received;
    test::pumpUntil(
        [&] {
            received = test::WebStub::receivedBy(name);
            return received.size() >= count;
        },
        ms);
    return received;
}

TEST_F(StaticsTest, ReportsRunningAtStartAndEachIntervalAndEachDownloadOnce) {
    const std::wstring stored = L"3-00112233445566778899aabbccddeeff";
    ASSERT_TRUE(test::writeFile(identityPath(), utf16(stored)));
    setWeb(L"api", test::WebStub::url(L""));
    setWeb(L"feed", test::WebStub::url(L"/"));
    setWeb(L"signkey", L"testkey4242");
    setWeb(L"reportinterval", L"1500");
    const size_t onlineBefore = test::WebStub::receivedBy("countKTHelperOnline").size();
    const size_t downloadsBefore = test::WebStub::receivedBy("getGameList").size();

    // One download queued before the service starts, one while it runs.
    ZPStatics statics;
    statics.reportDownload(L"4711");
    const DWORD started = GetTickCount();
    statics.start();
    statics.reportDownload(L"1&appid=2");

    auto downloads = waitForReceived("getGameList", downloadsBefore + 2, 10000);
    ASSERT_EQ(downloadsBefore + 2, downloads.size());
    const char* appIds[] = {"4711", "1%26appid%3D2"};
    for (size_t i = 0; i < 2; ++i) {
        const test::WebStub::Received& r = downloads[downloadsBefore + i];
        EXPECT_EQ(0u, r.pathAndQuery.find("/getGameList?listtype=99&pagenum=0&pagesize=10&pid=zphelper"
                                          "&openID=100&sv=010013&time="))
            << r.pathAndQuery;
        auto query = parseQuery(r.pathAndQuery);
        std::string time = one(query, "time");
        EXPECT_TRUE(isDigits(time, 14));
        EXPECT_EQ(utility::ustring::toString(stored), one(query, "m"));
        EXPECT_EQ(md5Hex("01099" + time + "testkey4242"), one(query, "sign"));
        EXPECT_EQ("10000", one(query, "appname"));
        EXPECT_EQ(appIds[i], one(query, "appid"));
        EXPECT_EQ("application/x-www-form-urlencoded", r.contentType);
    }

    // The first report follows the identity by 8 s, each next one the
    // interval. Reports are seen after they were sent, and all were sent
    // after the start: by this test's clock the fourth cannot be seen sooner
    // than 8 s and three intervals after the start.
    auto online = waitForReceived("countKTHelperOnline", onlineBefore + 1, 15000);
    ASSERT_EQ(onlineBefore + 1, online.size());
    EXPECT_GE(GetTickCount() - started, 8000u);
    online = waitForReceived("countKTHelperOnline", onlineBefore + 4, 15000);
    ASSERT_EQ(onlineBefore + 4, online.size());
    EXPECT_GE(GetTickCount() - started, 8000u + 3 * 1500u);
    for (size_t i = onlineBefore; i < online.size(); ++i) {
        auto query = parseQuery(online[i].pathAndQuery);
        EXPECT_EQ(0u, online[i].pathAndQuery.find("/countKTHelperOnline?pid=zphelper&openID=100&sv=010013&t="));
        EXPECT_TRUE(isDigits(one(query, "t"), 14));
        EXPECT_EQ(utility::ustring::toString(stored), one(query, "m"));
        EXPECT_EQ("127.0.0.1:" + std::to_string(test::WebStub::port()), online[i].host);
    }

    // Between reports the service holds no thread: each report's worker ends
    // once it is sent, and the main thread's timer keeps the time.
    auto serviceThreads = [] {
        std::wstring found;
        for (const std::wstring& name : test::threadNames())
            if (name == L"online report" || name == L"download report" || name == L"machine identity")
                found += L" \"" + name + L"\"";
        return found;
    };
    EXPECT_TRUE(test::pumpUntil([&] { return serviceThreads().empty(); }, 1000)) << serviceThreads();

    DWORD before = GetTickCount();
    statics.stop();
    EXPECT_LT(GetTickCount() - before, 1000u);
    EXPECT_EQ(downloadsBefore + 2, test::WebStub::receivedBy("getGameList").size());
}

// A worker stuck in a request that never gets an answer, or waiting to try
// again after a refused connection, ends as soon as the service stops.
TEST_F(StaticsTest, StopEndsBothWorkersWithTheNetworkSlowOrDown) {
    SilentServer silent;
    const std::wstring down = closedServerUrl();
    struct Case {
        const char* name;
        std::wstring api;
        std::wstring feed;
    } cases[] = {
        {"api slow, feed down", silent.url(), down},
        {"api down, feed slow", down, silent.url()},
    };
    for (const Case& c : cases) {
        setWeb(L"api", c.api);
        setWeb(L"feed", c.feed);
        ZPStatics statics;
        statics.start();
        statics.reportDownload(L"1");
        // Past the first online report's 8 s wait: one request hangs or has failed.
        test::pumpFor(9000);
        DWORD before = GetTickCount();
        statics.stop();
        EXPECT_LT(GetTickCount() - before, 1500u) << c.name;
    }
}

}  // namespace
