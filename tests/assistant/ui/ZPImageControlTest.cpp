#include "assistant/emulator/IconCache.h"
#include "assistant/emulator/IconLoader.h"
#include "assistant/ui/controls/ZPImageControl.h"

#include "tests/support/TestSupport.h"
#include "tests/support/UiTestSupport.h"
#include "tests/support/WebStub.h"
#include "utility/system/ufile.h"

#include <gtest/gtest.h>


#include <memory>
#include <vector>

using utility::ufile;

namespace {

// Icons land in the cache folder beside this program.
class ZPImageControlDownload : public testing::Test {
protected:
    void SetUp() override {
        uitest::useAssistantSkin();
        IconCache::instance().init();
        picture = test::readFile(ZP_FIXTURE_DIR L"..\\..\\skins\\assistant\\app_icon.png");
        ASSERT_FALSE(picture.empty());
    }
    void TearDown() override {
        IconCache::instance().clear();
        test::removeTree(ufile::applicationDir() + L"imagecache");
    }
    // Files in the cache folder other than the finished icons.
    int leftovers() {
        int count = 0;
        WIN32_FIND_DATAW data{};
        HANDLE find = FindFirstFileW((ufile::applicationDir() + L"imagecache\\*.part*").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            do
                ++count;
            while (FindNextFileW(find, &data));
            FindClose(find);
        }
        return count;
    }
    std::string picture;
};

}  // namespace

TEST_F(ZPImageControlDownload, CachedIconIsShownWithoutADownload) {
    ASSERT_TRUE(test::writeFile(IconCache::iconPath(L"com.zp.cached"), picture));
    const size_t before = test::threadNames().size();
    ZPImageControl control;
    control.setImage(test::WebStub::url(L"/cached_icon.png"), L"com.zp.cached");
    EXPECT_NE(nullptr, control.image());
    // A download runs on a thread of its own, started by setImage: with none
    // started, no request can come later.
    EXPECT_EQ(before, test::threadNames().size());
    EXPECT_TRUE(test::WebStub::rangesOf("cached_icon.png").empty());
}

TEST_F(ZPImageControlDownload, MissingIconIsDownloadedIntoTheCache) {
    ASSERT_TRUE(test::WebStub::publish("fresh_icon.png", picture));
    ZPImageControl first, second;
    first.setImage(test::WebStub::url(L"/fresh_icon.png"), L"com.zp.fresh");
    second.setImage(test::WebStub::url(L"/fresh_icon.png"), L"com.zp.fresh");
    EXPECT_TRUE(test::pumpUntil([&] { return first.image() && second.image(); }, 30000));
    EXPECT_EQ(picture, test::readFile(IconCache::iconPath(L"com.zp.fresh")));
    EXPECT_EQ(0, leftovers());
}

TEST_F(ZPImageControlDownload, FailedOrBrokenDownloadsLeaveNoIcon) {
    ASSERT_TRUE(test::WebStub::publish("broken_icon.png", picture));
    ASSERT_TRUE(test::WebStub::publish("not_a_picture.png", "<html>busy</html>"));
    struct Case {
        const wchar_t* url;
        const wchar_t* package;
    };
    for (const Case c : {Case{L"/broken_icon.png?cut=100", L"com.zp.cut"},
                         Case{L"/broken_icon.png?status=404", L"com.zp.missing"},
                         Case{L"/not_a_picture.png", L"com.zp.html"}}) {
        ZPImageControl control;
        control.setImage(test::WebStub::url(c.url), c.package);
        // Three attempts with short waits between them.
        test::pumpFor(1500);
        EXPECT_EQ(nullptr, control.image()) << c.package;
        EXPECT_FALSE(ufile::pathFileExist(IconCache::iconPath(c.package))) << c.package;
    }
    EXPECT_EQ(0, leftovers());
}

TEST_F(ZPImageControlDownload, PackageNamesThatAreNoFileNamesAreNotFetched) {
    const size_t before = test::threadNames().size();
    ZPImageControl control;
    control.setImage(test::WebStub::url(L"/escape_icon.png"), L"..\\..\\escape");
    EXPECT_EQ(before, test::threadNames().size());
    EXPECT_TRUE(test::WebStub::rangesOf("escape_icon.png").empty());
}

// Games added from a local APK have no icon address: a library of them must
// not start a download thread per tile that can only fail.
TEST_F(ZPImageControlDownload, NoIconAddressStartsNoDownload) {
    const size_t before = test::threadNames().size();
    ZPImageControl control;
    control.setImage(L"", L"com.zp.local");
    EXPECT_EQ(before, test::threadNames().size());
    EXPECT_EQ(nullptr, control.image());
}

// However many controls ask, a few icons come at a time; a control that goes
// before its icon's turn takes its request with it.
TEST_F(ZPImageControlDownload, IconsComeAFewAtATime) {
    ASSERT_TRUE(test::WebStub::publish("queued_icon.png", picture));
    std::vector<std::unique_ptr<ZPImageControl>> controls;
    for (int i = 0; i < 12; ++i) {
        controls.push_back(std::make_unique<ZPImageControl>());
        controls.back()->setImage(test::WebStub::url(L"/queued_icon.png?group=queued&delay=200&n=" + std::to_wstring(i)),
                                  L"com.zp.queued" + std::to_wstring(i));
    }
    EXPECT_TRUE(test::pumpUntil(
        [&] {
            for (const auto& control : controls) {
                if (!control->image())
                    return false;
            }
            return true;
        },
        30000));
    const int most = test::WebStub::mostInFlight("queued");
    EXPECT_GE(most, 1);
    EXPECT_LE(most, IconLoader::kWorkers);

    ASSERT_TRUE(test::WebStub::publish("dropped_icon.png", picture));
    controls.clear();
    for (int i = 0; i < 10; ++i) {
        controls.push_back(std::make_unique<ZPImageControl>());
        controls.back()->setImage(test::WebStub::url(L"/dropped_icon.png?delay=200&n=" + std::to_wstring(i)),
                                  L"com.zp.dropped" + std::to_wstring(i));
    }
    // Two of them are on their way already; of the first eight, the others
    // are never asked for.
    controls.erase(controls.begin(), controls.begin() + 8);
    EXPECT_TRUE(test::pumpUntil([&] { return controls[0]->image() && controls[1]->image(); }, 30000));
    test::pumpFor(1000);
    EXPECT_LE(test::WebStub::rangesOf("dropped_icon.png").size(), 4u);
}
