#include "assistant/emulator/ZPPlayerModel.h"
#include "assistant/games/ZPGameModel.h"
#include "assistant/ui/pages/ZPGameCenter.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <exdispid.h>

namespace {

// Records what the page asks of the main window.
class RecordingHost : public IGameCenterHost {
public:
    void addWebGame(const std::wstring& package, const std::wstring& gamename, const std::wstring& url,
                    const std::wstring& iconUrl, const std::wstring& gameid) override {
        calls.push_back(L"add:" + package + L"," + gamename + L"," + url + L"," + iconUrl + L"," + gameid);
    }
    void addLocalApk() override { calls.push_back(L"local"); }
    void showPackageCenter(const std::wstring& a1, const std::wstring& a2, const std::wstring& a3) override {
        calls.push_back(L"packages:" + a1 + a2 + a3);
    }
    void showMessage(const std::wstring& type, const std::wstring& text1, const std::wstring& text2) override {
        calls.push_back(L"message:" + type + text1 + text2);
    }
    void showPlayerNotReady() override { calls.push_back(L"notready"); }
    std::vector<std::wstring> calls;
};

class GameCenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test::makeTempDir(L"center") + L"\\";
        games_ = std::make_unique<ZPGameModel>(dir_);
        center_ = std::make_unique<ZPGameCenter>(*games_, player_);
        center_->setHost(&host_);
        center_->openUrl = [this](const std::wstring& url) {
            opened_.push_back(url);
            return true;
        };
        center_->onPageLoaded = [this] { ++loadedCalls_; };
        center_->onPageLoading = [this] { ++loadingCalls_; };
    }
    void TearDown() override {
        center_.reset();
        games_.reset();
        test::removeTree(dir_);
    }
    HRESULT run(const wchar_t* name, const std::vector<std::wstring>& args, std::wstring* text = nullptr) {
        LONG id = 0;
        HRESULT hr = center_->getIdOfName(name, id);
        if (FAILED(hr))
            return hr;
        VARIANT result;
        VariantInit(&result);
        hr = center_->invoke(id, args, &result);
        if (text)
            *text = result.vt == VT_BSTR ? std::wstring(result.bstrVal) : L"(not text)";
        VariantClear(&result);
        return hr;
    }
    void add(const std::wstring& package, int vmIndex, int status) {
        GameRecord r;
        r.package = package;
        r.gamename = package;
        r.vmIndex = vmIndex;
        r.status = status;
        games_->addGame(r);
    }
    HRESULT event(DISPID id, VARIANT_BOOL* cancel) {
        VARIANT args[2];
        VariantInit(&args[1]);
        VariantInit(&args[0]);
        // Cancel is the event's last argument: the first element of rgvarg.
        args[0].vt = VT_BYREF | VT_BOOL;
        args[0].pboolVal = cancel;
        DISPPARAMS params{args, nullptr, 2, 0};
        return center_->onBrowserEvent(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    }

    std::wstring dir_;
    ZPPlayerModel player_;
    std::unique_ptr<ZPGameModel> games_;
    std::unique_ptr<ZPGameCenter> center_;
    RecordingHost host_;
    std::vector<std::wstring> opened_;
    int loadedCalls_ = 0;
    int loadingCalls_ = 0;
};

TEST_F(GameCenterTest, VersionAndGameList) {
    std::wstring text;
    EXPECT_EQ(S_OK, run(L"getVersion", {}, &text));
    EXPECT_EQ(L"010013", text);
    EXPECT_EQ(S_OK, run(L"getGameList", {}, &text));
    EXPECT_EQ(L"{\"data\":[]}", text);
    add(L"com.a.b", 0, GameReady);
    add(L"com.a.b", 1, GameNone);
    add(L"q\"x", 0, GamePaused);
    EXPECT_EQ(S_OK, run(L"getGameList", {}, &text));
    EXPECT_EQ(L"{\"data\":[{\"app_package_name\":\"com.a.b\",\"status\":1},"
              L"{\"app_package_name\":\"com.a.b\",\"status\":0},"
              L"{\"app_package_name\":\"q\\\"x\",\"status\":3}]}",
              text);
}

// The page's script engine keeps the ids it was given for the names.
TEST_F(GameCenterTest, EachNameAnswersItsFixedId) {
    const wchar_t* const names[] = {L"getVersion",     L"startGame",         L"installLocaltionApk",
                                    L"getGameList",    L"downloadGame",      L"showMessagebox",
                                    L"showPackageCenter", L"otherCommand",   L"reFresh"};
    for (LONG expected = 1; expected <= 9; ++expected) {
        LONG id = 0;
        EXPECT_EQ(S_OK, center_->getIdOfName(names[expected - 1], id));
        EXPECT_EQ(expected, id) << names[expected - 1];
    }
}

TEST_F(GameCenterTest, CommandsNeedTheirArgumentsAndStillAnswerOk) {
    struct Case {
        const wchar_t* name;
        std::vector<std::wstring> args;
        std::vector<std::wstring> hostCalls;
        std::vector<std::wstring> opened;
    } cases[] = {
        {L"downloadGame", {L"p", L"n", L"http://h/p.apk", L"i"}, {}, {}},
        {L"downloadGame",
         {L"com.p", L"n", L"http://h/p.apk", L"http://i/x.png", L"7"},
         {L"add:com.p,n,http://h/p.apk,http://i/x.png,7"},
         {}},
        {L"downloadGame", {L"com.p", L"n", L"HTTPS://h/p.apk", L"", L"7"}, {L"add:com.p,n,HTTPS://h/p.apk,,7"}, {}},
        {L"downloadGame", {L"..\\evil", L"n", L"http://h/p.apk", L"", L"7"}, {}, {}},
        {L"downloadGame", {L"com.p", L"n", L"http://h/p.apk", L"file:///C:/x.png", L"7"}, {}, {}},
        // The download address is fetched: only a web address is taken.
        {L"downloadGame", {L"com.p", L"n", L"u", L"", L"7"}, {}, {}},
        {L"downloadGame", {L"com.p", L"n", L"", L"", L"7"}, {}, {}},
        {L"downloadGame", {L"com.p", L"n", L"file:///C:/Windows/p.apk", L"", L"7"}, {}, {}},
        {L"downloadGame", {L"com.p", L"n", L"\\\\server\\share\\p.apk", L"", L"7"}, {}, {}},
        {L"downloadGame", {L"com.p", L"n", L"http://", L"", L"7"}, {}, {}},
        {L"showMessagebox", {L"1", L"a"}, {}, {}},
        {L"showMessagebox", {L"1", L"a", L"b"}, {L"message:1ab"}, {}},
        {L"showPackageCenter", {L"a", L"b", L"c"}, {L"packages:abc"}, {}},
        {L"installLocaltionApk", {}, {L"local"}, {}},
        {L"startGame", {L"com.not.there"}, {L"notready"}, {}},
        {L"startGame", {}, {}, {}},
        {L"otherCommand", {L"1"}, {}, {}},
        {L"otherCommand", {L"2", L"http://a.example/"}, {}, {}},
        {L"otherCommand", {L"1", L"file:///C:/windows/system32/calc.exe"}, {}, {}},
        {L"otherCommand", {L"1", L"javascript:alert(1)"}, {}, {}},
        {L"otherCommand", {L"1", L"HTTPS://a.example/x"}, {}, {L"HTTPS://a.example/x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.name) + L" " + std::to_wstring(c.args.size()));
        host_.calls.clear();
        opened_.clear();
        EXPECT_EQ(S_OK, run(c.name, c.args));
        EXPECT_EQ(c.hostCalls, host_.calls);
        EXPECT_EQ(c.opened, opened_);
    }
    LONG id = 0;
    EXPECT_EQ(DISP_E_UNKNOWNNAME, center_->getIdOfName(L"getversion", id));
    EXPECT_EQ(-1, id);
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, center_->invoke(10, {}, nullptr));
}

TEST_F(GameCenterTest, NewWindowsAndErrorPagesAreCancelled) {
    for (DISPID id : {DISPID_NEWWINDOW2, DISPID_NAVIGATEERROR}) {
        VARIANT_BOOL cancel = VARIANT_FALSE;
        EXPECT_EQ(S_OK, event(id, &cancel));
        EXPECT_EQ(VARIANT_TRUE, cancel) << id;
    }
    VARIANT_BOOL untouched = VARIANT_FALSE;
    EXPECT_EQ(S_OK, event(DISPID_BEFORENAVIGATE2, &untouched));
    EXPECT_EQ(VARIANT_FALSE, untouched);
}

TEST_F(GameCenterTest, AReloadShowsThePageOnlyAfterItsDelayAndOnlyOnce) {
    VARIANT_BOOL unused = VARIANT_FALSE;
    event(DISPID_DOCUMENTCOMPLETE, &unused);
    EXPECT_TRUE(center_->loaded());
    EXPECT_EQ(1, loadedCalls_);

    EXPECT_EQ(S_OK, run(L"reFresh", {}));
    EXPECT_EQ(S_OK, run(L"reFresh", {}));  // "time running"
    EXPECT_EQ(1, loadingCalls_);
    EXPECT_FALSE(center_->loaded());
    event(DISPID_DOCUMENTCOMPLETE, &unused);
    EXPECT_EQ(1, loadedCalls_) << "not before the delay";
    test::pumpFor(ZPGameCenter::kReloadDelayMs + 300);
    EXPECT_EQ(2, loadedCalls_);

    // A page of the game center may reload itself, never another site.
    EXPECT_EQ(S_OK, run(L"reFresh", {L"http://evil.example/kthelper/index.html"}));
    EXPECT_EQ(1, loadingCalls_);
    EXPECT_EQ(S_OK, run(L"reFresh", {ZPGameCenter::pageUrl() + L"?page=2"}));
    EXPECT_EQ(2, loadingCalls_);
}

TEST_F(GameCenterTest, StatusChangesReachThePageAlsoForUnlistedGames) {
    std::vector<std::wstring> seen;
    games_->setStatusPage([&](const std::wstring& package, int status) {
        seen.push_back(package + L":" + std::to_wstring(status));
    });
    games_->changeGameStatus(L"com.gone", GameNone);
    add(L"com.here", 0, GamePaused);
    games_->changeGameStatus(L"com.here", GameDownloading);
    EXPECT_EQ((std::vector<std::wstring>{L"com.gone:0", L"com.here:2"}), seen);
}

}  // namespace
