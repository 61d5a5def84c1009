/*
 * Checks how package facts are read from aapt's badging text, how real APKs are inspected and how
 * their icons are cached. The badging tests hand text straight to parseBadging and read the result
 * at once. The APK tests call parseApk and wait for its callback, which also delivers the path of
 * the cached icon. IconCache is one shared instance with files beside the test program, so the
 * tests delete the files they cause and clear the pictures they load.
 */
#include <gtest/gtest.h>

#include <memory>

#include "assistant/emulator/IconCache.h"
#include "assistant/emulator/ZPApkManager.h"
#include "tests/support/TestSupport.h"
#include "tools/cximage/CxImage.h"

namespace {

const std::wstring kFixtures = ZP_FIXTURE_DIR;

// The order of the fields matters, as both parse and inspect fill them by position. The icon
// differs by source: parse gives the entry name inside the APK, inspect the path of the cached
// file.
struct Facts {
    std::wstring package, label, icon, activity;
};

// A new manager for each text, so a fact missing from the output comes back empty and not as a
// leftover of the previous one.
Facts parse(const std::string& output) {
    ZPApkManager manager;
    manager.parseBadging(output);
    return {manager.package(), manager.label(), manager.iconEntry(), manager.activity()};
}

Facts parseFixture(const wchar_t* name) {
    return parse(test::readFile(kFixtures + L"aapt/" + name));
}

TEST(ApkBadging, RecordedOutputs) {
    Facts real = parseFixture(L"io.appium.settings.txt");
    EXPECT_EQ(L"io.appium.settings", real.package);
    EXPECT_EQ(L"Appium Settings", real.label);
    EXPECT_EQ(L"res/drawable-hdpi-v4/ic_launcher.png", real.icon);
    EXPECT_EQ(L"io.appium.settings.Settings", real.activity);

    EXPECT_EQ(L"澄枫测试", parseFixture(L"io.appium.settings.edited-chinese-label.txt").label);
    EXPECT_EQ(L"应用设置", parseFixture(L"io.appium.settings.edited-localized-label.txt").label);
    // The label contains an apostrophe, the same character that encloses values in the output.
    // Ending the value at the first one would leave only "Tom".
    EXPECT_EQ(L"Tom's \"Best\" Game", parseFixture(L"io.appium.settings.edited-quoted-label.txt").label);

    // Without a launchable activity the rest of the facts must still be read.
    Facts noActivity = parseFixture(L"io.appium.settings.edited-no-launchable-activity.txt");
    EXPECT_EQ(L"io.appium.settings", noActivity.package);
    EXPECT_EQ(L"", noActivity.activity);
}

// Keys match in any case, and "zh_CN" and "zh-CN" are the same key. Of the plain and the zh-CN
// label the later line wins: 'B' then 'A' gives A. The zh-TW line is ignored, so A, B, C gives B.
// Quotes around a value are optional, and a package counts only if name comes directly after
// "package:".
TEST(ApkBadging, LineRules) {
    struct Case {
        const char* output;
        const wchar_t* package;
        const wchar_t* label;
    } cases[] = {
        {"application-label:'A'\nAPPLICATION-LABEL-ZH_CN:'B'\n", L"", L"B"},
        {"application-label:'A'\napplication-label-zh-CN:'B'\napplication-label-zh-TW:'C'\n", L"", L"B"},
        {"application-label-zh_cn:'B'\napplication-label:'A'\n", L"", L"A"},
        {"application-label:Plain Label\r\n", L"", L"Plain Label"},
        {"application-label:''\n", L"", L""},
        {"package: name='com.a.b' versionCode='1'\n", L"com.a.b", L""},
        {"package: versionCode='1' name='com.a.b'\n", L"", L""},
        {":'x'\nno colon here\n\n", L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        Facts f = parse(c.output);
        EXPECT_EQ(std::wstring(c.package), f.package);
        EXPECT_EQ(std::wstring(c.label), f.label);
    }
    // The icon's entry name comes as aapt writes it, in UTF-8 ("图标").
    EXPECT_EQ(L"res/\x56FE\x6807.png",
              parse("application-icon-240:'res/\xE5\x9B\xBE\xE6\xA0\x87.png'\n").icon);
}

// The real aapt and unzip tool beside the test programs, real APKs.
class ApkManagerTest : public ::testing::Test {
protected:
    // Icons cached by an earlier run would make the icon checks pass without any extraction.
    void SetUp() override {
        IconCache::instance().init();
        for (const wchar_t* package : kPackages)
            DeleteFileW(IconCache::iconPath(package).c_str());
    }
    void TearDown() override {
        for (const wchar_t* package : kPackages)
            DeleteFileW(IconCache::iconPath(package).c_str());
    }

    // Waits for the callback, which stores the facts before it sets done. If it does not come in
    // time, the expectation fails and the returned facts are empty.
    Facts inspect(const std::wstring& apk) {
        Facts result;
        bool done = false;
        ZPApkManager* manager = new ZPApkManager;
        bool started = manager->parseApk(apk, [&](const std::wstring& package, const std::wstring& label,
                                                   const std::wstring& icon, const std::wstring& activity) {
            result = {package, label, icon, activity};
            done = true;
        });
        EXPECT_TRUE(started);
        EXPECT_TRUE(test::pumpUntil([&] { return done; }, 60000));
        return result;
    }

    // SetUp and TearDown both walk this list, so a test that inspects another package must add it
    // here or its icon stays in the cache folder.
    static constexpr const wchar_t* kPackages[] = {L"io.appium.settings", L"io.appium.android.apis"};
};

TEST_F(ApkManagerTest, InspectsRealApksAndCachesTheirIcons) {
    struct Case {
        const wchar_t* apk;
        const wchar_t* package;
        const wchar_t* label;
        const wchar_t* activity;
        size_t iconSize;  // of the high-density icon inside the APK
    } cases[] = {
        {L"io.appium.settings.apk", L"io.appium.settings", L"Appium Settings", L"io.appium.settings.Settings", 7239},
        {L"io.appium.android.apis.apk", L"io.appium.android.apis", L"API Demos", L"io.appium.android.apis.ApiDemos",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.apk);
        Facts f = inspect(kFixtures + L"apk\\" + c.apk);
        EXPECT_EQ(c.package, f.package);
        EXPECT_EQ(c.label, f.label);
        EXPECT_EQ(c.activity, f.activity);
        ASSERT_EQ(IconCache::iconPath(c.package), f.icon);
        std::string png = test::readFile(f.icon);
        // A PNG signature has eight bytes, so a longer file has content after it. The check also
        // makes the substr below meaningful.
        ASSERT_GT(png.size(), 8u);
        EXPECT_EQ("\x89PNG", png.substr(0, 4));
        // Zero means that no size is expected; such a row is checked only for the PNG signature
        // and for loading as a valid picture.
        if (c.iconSize) {
            EXPECT_EQ(c.iconSize, png.size());
        }

        CxImage* image = IconCache::instance().getImage(c.package);
        ASSERT_NE(nullptr, image);
        EXPECT_TRUE(image->IsValid());
        EXPECT_EQ(image, IconCache::instance().getImage(c.package)) << "loaded once";
    }
    // The pictures are held by the shared cache and not deleted here; clearing it keeps them out
    // of later tests.
    IconCache::instance().clear();

    // Nothing of the unpacking stays behind in the cache folder.
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((test::binDir() + L"imagecache\\unzip-*").c_str(), &data);
    EXPECT_EQ(INVALID_HANDLE_VALUE, find);
    if (find != INVALID_HANDLE_VALUE)
        FindClose(find);
}

// Moves the built aapt.exe aside for a while and always puts it back.
struct HiddenAapt {
    // Members are initialised in the order they are declared, and the move that sets hidden needs
    // both paths, so this order must stay.
    std::wstring path = test::binDir() + L"aapt.exe";
    std::wstring aside = path + L".aside";
    bool hidden = MoveFileExW(path.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
    // Also runs when an ASSERT leaves the test early. It moves nothing back unless the first move
    // worked.
    ~HiddenAapt() {
        if (hidden)
            MoveFileExW(aside.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
};

TEST_F(ApkManagerTest, AnApkAaptCannotReadGivesEmptyFacts) {
    std::wstring dir = test::makeTempDir(L"apk");
    ASSERT_TRUE(test::writeFile(dir + L"\\broken.apk", "not an apk"));
    // An unreadable file is not a failure to start: parseApk still returns true and the callback
    // arrives with empty values.
    Facts f = inspect(dir + L"\\broken.apk");
    EXPECT_EQ(L"", f.package);
    EXPECT_EQ(L"", f.icon);
    test::removeTree(dir);

    // Declared only now, so the broken file above was judged by the real aapt and the good APK
    // below meets a missing one.
    HiddenAapt hidden;
    ASSERT_TRUE(hidden.hidden);
    f = inspect(kFixtures + L"apk\\io.appium.settings.apk");
    EXPECT_EQ(L"", f.package) << "no aapt at all";
}

TEST(IconCacheTest, PathsAndLookups) {
    IconCache& cache = IconCache::instance();
    cache.init();
    // An empty package name gives the general icon's bare file name, with no folder in front.
    EXPECT_EQ(L"app_icon.png", IconCache::iconPath(L""));
    EXPECT_EQ(test::binDir() + L"imagecache\\a.b.png", IconCache::iconPath(L"a.b"));
    EXPECT_EQ(nullptr, cache.getImage(L""));
    EXPECT_EQ(nullptr, cache.getImage(L"com.missing.game"));

    // A picture only in the "apk" folder is found there and cached.
    CreateDirectoryW((test::binDir() + L"apk").c_str(), nullptr);
    // getImage looks in this second place when the cache folder has no picture for the package.
    std::wstring apkIcon = IconCache::apkIconPath(L"com.only.apk");
    ASSERT_TRUE(CopyFileW((kFixtures + L"images\\icon48x40.png").c_str(), apkIcon.c_str(), FALSE));
    CxImage* image = cache.getImage(L"com.only.apk");
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(48u, image->GetWidth());
    // With the source file gone, the same pointer below can only come from memory.
    DeleteFileW(apkIcon.c_str());
    EXPECT_EQ(image, cache.getImage(L"com.only.apk"));
    cache.clear();

    // An existing icon file is handed back as it is.
    std::wstring ico = test::binDir() + L"imagecache\\com.has.icon.ico";
    // The text is no valid icon, so the test also shows that makeIcon neither rewrites nor rejects
    // a file that is already there.
    ASSERT_TRUE(test::writeFile(ico, "kept"));
    EXPECT_EQ(ico, cache.makeIcon(L"com.has.icon"));
    EXPECT_EQ("kept", test::readFile(ico));
    DeleteFileW(ico.c_str());
}

}  // namespace
