#include "assistant/services/ZPPackageList.h"
#include "assistant/ui/pages/ZPPackageModel.h"

#include "tests/assistant/ui/browser/ExternalCall.h"
#include "tests/support/LogWatch.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <exdispid.h>

#include <memory>
#include <utility>

// The package-center page's window.external, driven through IDispatch as the
// page's script would, over a "packagelist.xml" in a fresh folder.
namespace {

class RecordingHost : public IPackageCenterHost {
public:
    void showGameCenter(const std::wstring& a1, const std::wstring& a2, const std::wstring& a3) override {
        calls.push_back(L"center:" + a1 + a2 + a3);
    }
    void showMessage(const std::wstring& type, const std::wstring& text1, const std::wstring& text2) override {
        calls.push_back(L"message:" + type + text1 + text2);
    }
    std::vector<std::wstring> calls;
};

class PackageCenterTest : public test::TempDirTest {
protected:
    void SetUp() override {
        test::TempDirTest::SetUp();
        open();
    }
    void TearDown() override {
        model_.reset();
        list_.reset();
        test::TempDirTest::TearDown();
    }
    // A fresh start over the folder's file.
    void open() {
        model_.reset();
        list_ = std::make_unique<ZPPackageList>(dir_ + L"\\");
        list_->load();
        model_ = std::make_unique<ZPPackageModel>(*list_);
        model_->setHost(&host_);
        model_->openUrl = [this](const std::wstring& url) {
            opened_.push_back(url);
            return true;
        };
        model_->machineId = [] { return std::wstring(L"3-0123456789abcdef0123456789abcdef"); };
        model_->onPageLoaded = [this] { ++loadedCalls_; };
        model_->onPageLoading = [this] { ++loadingCalls_; };
    }
    std::wstring file() const { return dir_ + L"\\packagelist.xml"; }

    // window.external.<name>(args...) from a page of the package center.
    HRESULT call(const wchar_t* name, const std::vector<std::wstring>& args, std::wstring* text = nullptr) {
        return uitest::callExternal(model_.get(), ZPPackageModel::pageUrl(), name, args, text);
    }

    RecordingHost host_;
    std::unique_ptr<ZPPackageList> list_;
    std::unique_ptr<ZPPackageModel> model_;
    std::vector<std::wstring> opened_;
    int loadedCalls_ = 0;
    int loadingCalls_ = 0;
};

const wchar_t kCode[] = L"GIFT-7Q2X-SECRET";

TEST_F(PackageCenterTest, GiftCodesRoundTripThroughThePageAndTheFileAndNeverReachTheLog) {
    test::LogWatch log;
    std::wstring json;
    ASSERT_EQ(S_OK, call(L"getMyPackageList", {}, &json));
    EXPECT_EQ(L"{\"data\":[]}", json);

    ASSERT_EQ(S_OK, call(L"addPackage", {L"p1", L"王者 荣耀", L"新手礼包", L"2026-12-14", L"http://i.example/1.png", kCode}));
    ASSERT_EQ(S_OK, call(L"addPackage", {L"p2", L"开心消消乐", L"周礼包", L"", L"", L"码-2"}));
    const std::string saved = test::readFile(file());
    EXPECT_NE(std::string::npos, saved.find("redeemCode=\"GIFT-7Q2X-SECRET\""));

    // The same id again: only a log line, the file stays byte for byte.
    ASSERT_EQ(S_OK, call(L"addPackage", {L"p1", L"x", L"其他", L"t", L"u", L"other"}));
    EXPECT_EQ(saved, test::readFile(file()));
    EXPECT_TRUE(log.has(L"already had the package id = p1, package = 其他"));

    // After a restart the records come back in their order with all fields.
    open();
    ASSERT_EQ(2u, list_->packages().size());
    const PackageRecord& first = list_->packages()[0];
    EXPECT_EQ(L"p1", first.id);
    EXPECT_EQ(L"王者 荣耀", first.gamename);
    EXPECT_EQ(L"新手礼包", first.packagename);
    EXPECT_EQ(L"2026-12-14", first.time);
    EXPECT_EQ(L"http://i.example/1.png", first.url);
    EXPECT_EQ(kCode, first.redeemCode);
    EXPECT_EQ(L"码-2", list_->packages()[1].redeemCode);

    ASSERT_EQ(S_OK, call(L"getMyPackageList", {}, &json));
    EXPECT_EQ(L"{\"data\":[{\"id\":\"p1\",\"gameName\":\"%E7%8E%8B%E8%80%85%20%E8%8D%A3%E8%80%80\","
              L"\"packageName\":\"%E6%96%B0%E6%89%8B%E7%A4%BC%E5%8C%85\",\"iconUrl\":\"http://i.example/1.png\","
              L"\"time\":\"2026%2D12%2D14\",\"code\":\"GIFT-7Q2X-SECRET\"},"
              L"{\"id\":\"p2\",\"gameName\":\"%E5%BC%80%E5%BF%83%E6%B6%88%E6%B6%88%E4%B9%90\","
              L"\"packageName\":\"%E5%91%A8%E7%A4%BC%E5%8C%85\",\"iconUrl\":\"\",\"time\":\"\",\"code\":\"码-2\"}]}",
              json);

    EXPECT_TRUE(log.has(L"add package id = p1, package = 新手礼包"));
    for (const std::wstring& line : log.messages()) {
        EXPECT_EQ(std::wstring::npos, line.find(kCode)) << "logged: " << testing::PrintToString(line);
        EXPECT_EQ(std::wstring::npos, line.find(L"码-2")) << "logged: " << testing::PrintToString(line);
    }
}

// The page's script engine keeps the ids it was given for the names; 7 is
// not used.
TEST_F(PackageCenterTest, EachNameAnswersItsFixedId) {
    const std::pair<const wchar_t*, LONG> names[] = {
        {L"getVersion", 1},     {L"showMessagebox", 2}, {L"getPCMac", 3},     {L"getMyPackageList", 4},
        {L"addPackage", 5},     {L"showGameCenter", 6}, {L"otherCommand", 8}, {L"reFresh", 9},
    };
    for (const auto& name : names) {
        LONG id = 0;
        EXPECT_EQ(S_OK, model_->getIdOfName(name.first, id));
        EXPECT_EQ(name.second, id) << name.first;
    }
}

TEST_F(PackageCenterTest, ShortCallsChangeNothingAndStillAnswerOk) {
    test::LogWatch log;
    ASSERT_EQ(S_OK, call(L"addPackage", {L"p1", L"g", L"n", L"t", L"u"}));
    EXPECT_TRUE(list_->packages().empty());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(file().c_str()));
    EXPECT_TRUE(log.has(L"add package. size = 5"));
    EXPECT_TRUE(log.has(L"not all of args in"));

    struct Case {
        const wchar_t* name;
        std::vector<std::wstring> args;
        std::vector<std::wstring> hostCalls;
        std::vector<std::wstring> opened;
    } cases[] = {
        {L"showMessagebox", {L"1", L"a"}, {}, {}},
        {L"showMessagebox", {L"0", L"a", L"b"}, {L"message:0ab"}, {}},
        {L"showGameCenter", {L"a", L"b"}, {}, {}},
        {L"showGameCenter", {L"a", L"b", L"c", L"d"}, {L"center:abc"}, {}},
        {L"otherCommand", {L"1"}, {}, {}},
        {L"otherCommand", {L"2", L"http://a.example/"}, {}, {}},
        {L"otherCommand", {L"1", L"file:///C:/windows/system32/calc.exe"}, {}, {}},
        {L"otherCommand", {L"1", L"http://a.example/gift"}, {}, {L"http://a.example/gift"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.name) + L" " + std::to_wstring(c.args.size()));
        host_.calls.clear();
        opened_.clear();
        EXPECT_EQ(S_OK, call(c.name, c.args));
        EXPECT_EQ(c.hostCalls, host_.calls);
        EXPECT_EQ(c.opened, opened_);
    }

    std::wstring text;
    EXPECT_EQ(S_OK, call(L"getVersion", {}, &text));
    EXPECT_EQ(L"010013", text);
    EXPECT_EQ(S_OK, call(L"getPCMac", {}, &text));
    EXPECT_EQ(L"3-0123456789abcdef0123456789abcdef", text);
    // Names are exact; the game center's commands are not the package center's.
    EXPECT_EQ(DISP_E_UNKNOWNNAME, call(L"getmypackagelist", {}));
    EXPECT_EQ(DISP_E_UNKNOWNNAME, call(L"getGameList", {}));
    LONG id = 0;
    EXPECT_EQ(DISP_E_UNKNOWNNAME, model_->getIdOfName(L"startGame", id));
    EXPECT_EQ(-1, id);
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, model_->invoke(7, {}, nullptr));
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, model_->invoke(10, {}, nullptr));
}

TEST_F(PackageCenterTest, DamagedAndIncompleteFilesLoseNothingThatWasThere) {
    test::LogWatch log;
    // Written by hand: one record without a game name, one good, then the
    // file breaks off inside a third.
    const std::string damaged =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<packages>\r\n"
        "<package id=\"a\" gamename=\"\" packagename=\"n\" url=\"\" time=\"\" redeemCode=\"DMG-CODE-0\"/>\r\n"
        "<package id=\"b\" gamename=\"g\" packagename=\"n\" url=\"\" time=\"\" redeemCode=\"DMG-CODE-1\"/>\r\n"
        "<package id=\"c\" gamename=\"g\" redeemCode=\"DMG-CODE-9";
    ASSERT_TRUE(test::writeFile(file(), damaged));
    open();
    ASSERT_EQ(1u, list_->packages().size());
    EXPECT_EQ(L"DMG-CODE-1", list_->packages()[0].redeemCode);
    EXPECT_EQ(S_OK, call(L"addPackage", {L"d", L"g", L"n", L"t", L"u", L"DMG-CODE-2"}));
    // The damaged file is kept aside before the first save replaces it.
    EXPECT_EQ(damaged, test::readFile(file() + L".damaged"));
    open();
    ASSERT_EQ(2u, list_->packages().size());
    EXPECT_EQ(L"b", list_->packages()[0].id);
    EXPECT_EQ(L"d", list_->packages()[1].id);
    for (const std::wstring& line : log.messages())
        EXPECT_EQ(std::wstring::npos, line.find(L"DMG-CODE")) << "logged: " << testing::PrintToString(line);

    // No file at all: an empty list, created by the first add.
    DeleteFileW(file().c_str());
    test::LogWatch missing;
    open();
    EXPECT_TRUE(list_->packages().empty());
    EXPECT_TRUE(missing.has(L"load packageList error = 2"));
}

TEST_F(PackageCenterTest, AReloadWaitsForItsDelayAndStaysOnThePageServer) {
    VARIANT_BOOL cancel = VARIANT_FALSE;
    VARIANT arg;
    arg.vt = VT_BYREF | VT_BOOL;
    arg.pboolVal = &cancel;
    DISPPARAMS params{&arg, nullptr, 1, 0};
    EXPECT_EQ(S_OK, model_->onBrowserEvent(DISPID_NEWWINDOW2, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr,
                                           nullptr));
    EXPECT_EQ(VARIANT_TRUE, cancel);

    test::LogWatch log;
    model_->onBrowserEvent(DISPID_DOCUMENTCOMPLETE, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(log.has(L"package web loaded"));
    EXPECT_EQ(1, loadedCalls_);
    EXPECT_EQ(S_OK, call(L"reFresh", {}));
    EXPECT_EQ(S_OK, call(L"reFresh", {}));
    EXPECT_TRUE(log.has(L"time running"));
    EXPECT_EQ(1, loadingCalls_);
    model_->onBrowserEvent(DISPID_DOCUMENTCOMPLETE, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(1, loadedCalls_);
    test::pumpFor(ZPWebPage::kReloadDelayMs + 300);
    EXPECT_EQ(2, loadedCalls_);
    EXPECT_EQ(S_OK, call(L"reFresh", {L"http://evil.example/kthelper/package_list.html"}));
    EXPECT_EQ(1, loadingCalls_);

    model_->jumpToPackageCenter(L"a", L"b", L"c");
    EXPECT_TRUE(log.has(L"showPackageCenter arg1 = a, arg2 = b, arg3 = c"));
}

}  // namespace
