#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assistant/emulator/ApkBundle.h"
#include "assistant/emulator/IPlayerCore.h"
#include "assistant/emulator/IconCache.h"
#include "assistant/emulator/ZPApkManager.h"
#include "assistant/emulator/ZPPlayerModel.h"
#include "tests/assistant/emulator/InstallResults.h"
#include "tests/fakes/FakeEmulator.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/ZipBuilder.h"

namespace {

const std::wstring kFixtures = ZP_FIXTURE_DIR;
const wchar_t kPackage[] = L"io.appium.settings";
const char kObbEntry[] = "Android/obb/io.appium.settings/main.1.io.appium.settings.obb";
const std::string kObbBytes(70000, 'o');

std::string fixture(const wchar_t* name) {
    return test::readFile(kFixtures + L"apk\\" + name);
}

// Other fields keep their defaults. A test that needs a false size sets recordedSize on the
// returned copy.
test::ZipBuilderEntry entry(const std::string& name, const std::string& data) {
    test::ZipBuilderEntry e;
    e.name = name;
    e.data = data;
    return e;
}

// The base APK, the two splits Debian's aapt made and an OBB file, with the
// manifest.json of an xapk.
std::vector<test::ZipBuilderEntry> xapkEntries(const std::string& manifest) {
    // No manifest entry names icon.png, so it serves as the member that must not be unpacked.
    return {entry("manifest.json", manifest),
            entry("io.appium.settings.apk", fixture(L"io.appium.settings.apk")),
            entry("split_config.xxhdpi.apk", fixture(L"splits\\split_config.xxhdpi.apk")),
            entry("split_config.armeabi_v7a.apk", fixture(L"splits\\split_config.armeabi_v7a.apk")),
            entry("icon.png", "not needed"),
            entry(kObbEntry, kObbBytes)};
}

// The base stands second in split_apks, yet the tests expect it first among the APK paths. That
// shows it is picked by its id "base" and moved to the front, while the other splits keep the
// manifest's order.
const char kManifest[] =
    R"({"xapk_version": 2, "package_name": "io.appium.settings", "name": "Appium Settings",
        "split_apks": [{"file": "split_config.xxhdpi.apk", "id": "config.xxhdpi"},
                       {"file": "io.appium.settings.apk", "id": "base"},
                       {"file": "split_config.armeabi_v7a.apk", "id": "config.armeabi_v7a"}],
        "expansions": [{"file": "Android/obb/io.appium.settings/main.1.io.appium.settings.obb",
                        "install_location": "EXTERNAL_STORAGE",
                        "install_path": "Android/obb/io.appium.settings/main.1.io.appium.settings.obb"}]})";

// There is no manifest here, so the base is known by its file name base.apk. It again stands
// second and must come out first; toc.pb is an entry that is not an APK.
std::vector<test::ZipBuilderEntry> apksEntries() {
    return {entry("split_config.xxhdpi.apk", fixture(L"splits\\split_config.xxhdpi.apk")),
            entry("base.apk", fixture(L"io.appium.settings.apk")),
            entry("split_config.armeabi_v7a.apk", fixture(L"splits\\split_config.armeabi_v7a.apk")),
            entry("toc.pb", "table of contents")};
}

// Real bundles, the real aapt and unzip tool beside the test programs, the
// stand-in emulator.
class ApkBundleTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        emuDir_ = dir_ + L"\\emu dir";
        IconCache::instance().init();
        // An icon left by an earlier run would satisfy the icon checks without anything being
        // extracted.
        DeleteFileW(IconCache::iconPath(kPackage).c_str());
    }
    // The model stops first because it works with the emulator that is removed next. The base
    // class comes last, the reverse of SetUp.
    void TearDown() override {
        model_.stop();
        test::removeFakeEmulator();
        DeleteFileW(IconCache::iconPath(kPackage).c_str());
        test::removeTree(test::binDir() + L"apk");
        TempDirTest::TearDown();
    }

    // The extension in the name matters: it decides how the bundle is read, so the same members
    // pass as .apks and are refused as .xapk. EXPECT is used because a gtest ASSERT cannot stand
    // in a function that returns a value.
    std::wstring write(const std::wstring& name, const std::vector<test::ZipBuilderEntry>& entries) {
        std::wstring path = dir_ + L"\\" + name;
        EXPECT_TRUE(test::writeFile(path, test::buildZip(entries)));
        return path;
    }

    // Nothing of an unpacking stays in the program's "apk" folder.
    void expectNoScratchLeft() {
        // FindFirstFileW gives INVALID_HANDLE_VALUE when nothing matches, and also when the "apk"
        // folder itself does not exist; both count as nothing left.
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW((test::binDir() + L"apk\\bundle-*").c_str(), &data);
        EXPECT_EQ(INVALID_HANDLE_VALUE, find);
        if (find != INVALID_HANDLE_VALUE)
            FindClose(find);
    }

    std::wstring emuDir_;
    // The model gets a pointer to delegate_ in start. Being declared later, delegate_ is destroyed
    // first, so the model has to be stopped in TearDown before the members go.
    ZPPlayerModel model_;
    test::InstallResults delegate_;
};

TEST_F(ApkBundleTest, ABundleIsInspectedByItsBaseApk) {
    // The capitals in settings.APKS check that the extension is recognised in either case.
    for (const std::wstring& bundle :
         {write(L"Appium Settings.xapk", xapkEntries(kManifest)), write(L"settings.APKS", apksEntries())}) {
        SCOPED_TRACE(bundle);
        // Both bundles hold the same package, so the icon from the first round would otherwise
        // stand in for the second round's.
        DeleteFileW(IconCache::iconPath(kPackage).c_str());
        std::wstring package, label, icon, activity;
        bool done = false;
        ZPApkManager* manager = new ZPApkManager;
        // The callback fills the captured locals and sets done last, so the four values are
        // complete once the wait below ends.
        ASSERT_TRUE(manager->parseApk(bundle, [&](const std::wstring& p, const std::wstring& l, const std::wstring& i,
                                                  const std::wstring& a) {
            package = p, label = l, icon = i, activity = a;
            done = true;
        }));
        ASSERT_TRUE(test::pumpUntil([&] { return done; }, 60000));
        EXPECT_EQ(kPackage, package);
        EXPECT_EQ(L"Appium Settings", label);
        EXPECT_EQ(L"io.appium.settings.Settings", activity);
        // The size in bytes of the icon inside the base APK, so the cached file is that entry at
        // its full length.
        EXPECT_EQ(7239u, test::readFile(icon).size());
        expectNoScratchLeft();
    }
}

TEST_F(ApkBundleTest, TheSplitsInstallTogetherAndTheObbGoesToThePackagesObbFolder) {
    ASSERT_TRUE(test::installFakeEmulator(L"twoex", emuDir_));
    model_.start(&delegate_);
    ASSERT_TRUE(model_.playerReady());

    // The main instance is not running yet: the install starts it.
    model_.installApk(write(L"Appium Settings.xapk", xapkEntries(kManifest)), kPackage);
    ASSERT_TRUE(test::pumpUntil([&] { return delegate_.installed.size() == 1; }, 60000));
    EXPECT_EQ(L"io.appium.settings:ok", delegate_.installed[0]);
    EXPECT_EQ(L"io.appium.settings.apk|split_config.xxhdpi.apk|split_config.armeabi_v7a.apk",
              test::fakeState(emuDir_, L"instance0", L"installmultiple"));
    EXPECT_EQ(L"io.appium.settings/io.appium.settings.Settings", test::fakeState(emuDir_, L"instance0", L"packages"));
    // The target is /sdcard/ followed by the install path from the manifest, and the number is the
    // size of kObbBytes.
    EXPECT_EQ(L"/sdcard/Android/obb/io.appium.settings/main.1.io.appium.settings.obb:70000",
              test::fakeState(emuDir_, L"instance0", L"pushed"));
    expectNoScratchLeft();

    // An .apkm file is read like an .apks file: no manifest, base.apk as the base, and no OBB to
    // push.
    model_.installApk(write(L"settings.apkm", apksEntries()), kPackage);
    ASSERT_TRUE(test::pumpUntil([&] { return delegate_.installed.size() == 2; }, 60000));
    EXPECT_EQ(L"io.appium.settings:ok", delegate_.installed[1]);
    EXPECT_EQ(L"base.apk|split_config.xxhdpi.apk|split_config.armeabi_v7a.apk",
              test::fakeState(emuDir_, L"instance0", L"installmultiple"));
    expectNoScratchLeft();
    std::string calls = test::readFile(test::fakeCallsPath(emuDir_));
    EXPECT_EQ(0u, test::countOf(calls, "installapk")) << "a bundle never goes through the console's install";
    // The log covers both installs: one push for the xapk's single OBB and none for the second
    // bundle.
    EXPECT_EQ(1u, test::countOf(calls, " push "));
}

// Each bundle is refused whole: nothing unpacked is handed on, nothing lands
// outside the unpack folder, and the emulator is never asked.
TEST_F(ApkBundleTest, HostileBundlesAreRefused) {
    // Makes a manifest with a good base plus one split and one OBB under the given names, so a
    // refusal comes down to those names. They are pasted in without JSON escaping and must not
    // contain quotes or backslashes.
    auto manifestNaming = [](const std::string& split, const std::string& obb) {
        return R"({"package_name": "io.appium.settings", "split_apks": [{"file": "io.appium.settings.apk", "id": "base"},
                  {"file": ")" + split + R"(", "id": "config.x"}], "expansions": [{"file": ")" + obb + R"("}]})";
    };
    // The extra entries follow a complete set of members, so apart from them and the manifest the
    // bundle is one that would be accepted.
    auto xapkWith = [&](const std::string& manifest, std::vector<test::ZipBuilderEntry> extra) {
        std::vector<test::ZipBuilderEntry> entries = xapkEntries(manifest);
        entries.insert(entries.end(), extra.begin(), extra.end());
        return entries;
    };
    auto apksWith = [&](std::vector<test::ZipBuilderEntry> extra) {
        std::vector<test::ZipBuilderEntry> entries = apksEntries();
        entries.insert(entries.end(), extra.begin(), extra.end());
        return entries;
    };
    // Holds five bytes but claims 0xFFFFFFF0, which is 4,294,967,280. Two such entries claim
    // 8,589,934,560 bytes together, so the claimed total is far beyond what the file really
    // contains.
    test::ZipBuilderEntry huge = entry("huge.obb", "small");
    huge.recordedSize = 0xFFFFFFF0;
    // The opposite case: 1,048,576 real bytes recorded as 1000. A sum of the recorded sizes looks
    // harmless, so the difference has to be noticed from the data itself. The split_config name
    // makes it look like an ordinary split.
    test::ZipBuilderEntry liar = entry("split_config.liar.apk", std::string(1 << 20, '\0'));
    liar.recordedSize = 1000;

    // The file names differ because the bundles stay in dir_ for the rest of the test; a.xapk is
    // used once more after the loop.
    struct Case {
        const char* what;
        const wchar_t* name;
        std::vector<test::ZipBuilderEntry> entries;
    } cases[] = {
        {"a split that climbs out", L"a.xapk",
         xapkWith(manifestNaming("../outside.apk", kObbEntry), {entry("../outside.apk", "x")})},
        {"an OBB that climbs out", L"b.xapk",
         xapkWith(manifestNaming("split_config.xxhdpi.apk", "../../outside.obb"), {entry("../../outside.obb", "x")})},
        {"a manifest member outside the bundle", L"c.xapk",
         xapkWith(manifestNaming("../../outside.apk", kObbEntry), {})},
        {"a manifest member not in the bundle", L"d.xapk",
         xapkWith(manifestNaming("split_config.missing.apk", kObbEntry), {})},
        {"an absolute manifest member", L"e.xapk",
         xapkWith(manifestNaming("C:/outside.apk", kObbEntry), {entry("C:/outside.apk", "x")})},
        {"an unused entry that climbs out", L"f.apks", apksWith({entry("sub/../../outside.apk", "x")})},
        {"a drive-relative split", L"g.apks", apksWith({entry("C:outside.apk", "x")})},
        {"sizes that add up to a bomb", L"h.xapk", xapkWith(kManifest, {huge, huge})},
        {"a split larger than it claims", L"i.apks", apksWith({liar})},
        {"no manifest", L"j.xapk", apksEntries()},
        {"a manifest that is not JSON", L"k.xapk", xapkWith("{\"split_apks\": [", {})},
        {"a manifest without a base", L"l.xapk",
         {entry("manifest.json", R"({"split_apks": [{"file": "base.apk", "id": "config.x"}]})"),
          entry("base.apk", fixture(L"io.appium.settings.apk"))}},
        {"no base.apk", L"m.apks", {entry("split_config.xxhdpi.apk", fixture(L"splits\\split_config.xxhdpi.apk"))}},
    };
    // Three levels below dir_, so a climbing name still lands inside the temp folder, where it can
    // be looked for. From here "../outside.apk" would end up in deep\er and "../../outside.obb" in
    // deep.
    const std::wstring folder = dir_ + L"\\deep\\er\\unpack";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new object for each case, so no state from one refusal can influence the next.
        ApkBundle bundle;
        // The last argument asks for the OBB files as well; the case of the climbing OBB depends
        // on it.
        EXPECT_FALSE(bundle.unpack(write(c.name, c.entries), folder, true));
        // Looks in each of the three folders above the unpack folder. GetFileAttributesW returns
        // INVALID_FILE_ATTRIBUTES for a path that does not exist.
        for (const wchar_t* outside : {L"\\outside.apk", L"\\outside.obb", L"\\deep\\outside.apk",
                                       L"\\deep\\outside.obb", L"\\deep\\er\\outside.apk"})
            EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((dir_ + outside).c_str())) << outside;
    }

    // The same through the install queue: a failed install, and adb is never asked.
    ASSERT_TRUE(test::installFakeEmulator(L"twoex", emuDir_));
    model_.start(&delegate_);
    // The loop above has already written this bundle, whose split name climbs out by one level.
    model_.installApk(dir_ + L"\\a.xapk", kPackage);
    ASSERT_TRUE(test::pumpUntil([&] { return delegate_.installed.size() == 1; }, 60000));
    EXPECT_EQ(L"io.appium.settings:failed", delegate_.installed[0]);
    EXPECT_EQ(0u, test::countOf(test::readFile(test::fakeCallsPath(emuDir_)), "adb.exe"));
    expectNoScratchLeft();
}

TEST_F(ApkBundleTest, ABundleUnpacksItsMembersOnly) {
    const std::wstring folder = dir_ + L"\\unpack";
    const std::wstring xapk = write(L"a.xapk", xapkEntries(kManifest));
    ApkBundle bundle;
    ASSERT_TRUE(bundle.unpack(xapk, folder, false));
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // macro arguments.
    EXPECT_EQ((std::vector<std::wstring>{folder + L"\\io.appium.settings.apk", folder + L"\\split_config.xxhdpi.apk",
                                         folder + L"\\split_config.armeabi_v7a.apk"}),
              bundle.apkPaths());
    EXPECT_TRUE(bundle.obbPaths().empty());
    for (const std::wstring& apk : bundle.apkPaths())
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(apk.c_str())) << apk;
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((folder + L"\\icon.png").c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((folder + L"\\Android").c_str())) << "no OBB asked for";

    // The same object unpacks again into the same folder, so APK files already lying there must
    // not make it fail.
    ASSERT_TRUE(bundle.unpack(xapk, folder, true));
    // An ASSERT, because the next line indexes the first path and an empty list would have none.
    ASSERT_EQ(1u, bundle.obbPaths().size());
    EXPECT_EQ(kObbBytes, test::readFile(bundle.obbPaths()[0]));
}

}  // namespace
