/*
 * Exercises the system helpers against the real clipboard, desktop and WinINet cache; the shortcut
 * and cache tests remove what they add. Shortcut tests create links, with and without a fake
 * emulator behind the player model, and read them back through COM. The site tests write
 * service.ini and run one URL table through both the ownership check and the cache cleaner, so the
 * two must agree on what is ours.
 */
#include "assistant/services/SystemTools.h"

#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <wininet.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assistant/emulator/IPlayerDelegate.h"
#include "assistant/emulator/ZPPlayerModel.h"
#include "tests/fakes/FakeEmulator.h"
#include "tests/support/TestSupport.h"
#include "utility/system/ufile.h"

namespace {

TEST(SystemTools, UrlEncodeKeepsOnlyLettersDigitsAndDots) {
    // The text is turned into UTF-8 and each byte outside letters, digits and dots becomes % and
    // two upper-case hex digits, so one Chinese character gives three groups. Hyphen, underscore
    // and tilde are escaped too, unlike in many URL encoders.
    const struct {
        const wchar_t* text;
        const char* encoded;
    } cases[] = {
        {L"a b.c", "a%20b.c"},
        {L"\x738B", "%E7%8E%8B"},  // 王
        {L"x-y_z~", "x%2Dy%5Fz%7E"},
        {L"A9/?&=", "A9%2F%3F%26%3D"},
        {L"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.encoded, systemtools::urlEncode(c.text));
    // Encoding ends at the first zero.
    EXPECT_EQ("ab", systemtools::urlEncode(std::wstring(L"ab\0cd", 5)));
}

TEST(SystemTools, ApkPathIsBelowTheProgramFolder) {
    EXPECT_EQ(utility::ufile::applicationDir() + L"apk\\com.a.b.apk", systemtools::apkPath(L"com.a.b"));
}

TEST(SystemTools, CopyToClipboardPutsUnicodeTextThereAndClosesIt) {
    HWND owner = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    const std::wstring text = L"操作系统:Windows 10\r\ncode 42";
    // copyToClipboard is called with the clipboard already open and must close it itself; the null
    // open window afterwards shows that. The test then opens it again to read.
    ASSERT_TRUE(OpenClipboard(owner));
    EXPECT_TRUE(systemtools::copyToClipboard(text));
    EXPECT_EQ(nullptr, GetOpenClipboardWindow());
    ASSERT_TRUE(OpenClipboard(owner));
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(nullptr, data);
    // The memory belongs to the clipboard, so the text is copied out under the lock, before
    // CloseClipboard.
    EXPECT_EQ(text, std::wstring(static_cast<const wchar_t*>(GlobalLock(data))));
    GlobalUnlock(data);
    CloseClipboard();
    DestroyWindow(owner);
}

TEST(SystemTools, ShortcutNamesLoseWhatWindowsForbidsAndDeviceNamesAreRefused) {
    // Forbidden and control characters are dropped, not replaced, and spaces and dots at the end
    // are trimmed: ".." loses both dots, is left empty and so is refused. A device name counts in
    // either case and with an extension, as in "con.txt", but only as the whole part before the
    // dot, so CONSOLE stays. COM0 is no device name here.
    const struct {
        const wchar_t* name;
        const wchar_t* file;  // empty: refused
    } cases[] = {
        {L"王者荣耀", L"王者荣耀"},
        {L"..\\..\\Windows\\evil", L"....Windowsevil"},
        {L"../../x", L"....x"},
        {L"..", L""},
        {L"a<b>c:d\"e/f\\g|h?i*j", L"abcdefghij"},
        {L"tab\there\r\nnew\x7f", L"tabherenew"},
        {L"C:\\Users\\Public\\game", L"CUsersPublicgame"},
        {L"name. . ", L"name"},
        {L"  lead", L"lead"},
        {L"CON", L""},
        {L"con.txt", L""},
        {L"Nul .lnk", L""},
        {L"COM1", L""},
        {L"lpt9.game", L""},
        {L"COM0", L"COM0"},
        {L"CONSOLE", L"CONSOLE"},
        {L"???", L""},
        {L"", L""},
        {L" . ", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.file, systemtools::shortcutFileName(c.name)) << "name: " << testing::PrintToString(std::wstring(c.name));
    // 300 characters are cut to 100.
    EXPECT_EQ(100u, systemtools::shortcutFileName(std::wstring(300, L'x')).size());
}

// The player model is started with a delegate; these tests need none of its calls.
class NoDelegate : public IPlayerDelegate {
    void onPlayerChecked(int) override {}
    void onPlayerUrl(const std::wstring&) override {}
    void onApkInstalled(const std::wstring&, bool) override {}
    void onPlayerAdded(int) override {}
};

struct Link {
    std::wstring target;
    std::wstring arguments;
    std::wstring workingDir;
    std::wstring icon;
};

// COM must be initialized on the calling thread, which the fixture's SetUp does. The link is
// filled only when the file loads, so false leaves it as it was. Both interfaces are released on
// the way out.
bool readLink(const std::wstring& path, Link& link) {
    IShellLinkW* shell = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&shell))))
        return false;
    IPersistFile* file = nullptr;
    bool read = false;
    if (SUCCEEDED(shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        if (SUCCEEDED(file->Load(path.c_str(), STGM_READ))) {
            wchar_t buffer[MAX_PATH] = {};
            int index = 0;
            // SLGP_RAWPATH gives the target as stored, with environment variables not expanded.
            shell->GetPath(buffer, MAX_PATH, nullptr, SLGP_RAWPATH);
            link.target = buffer;
            shell->GetArguments(buffer, MAX_PATH);
            link.arguments = buffer;
            shell->GetWorkingDirectory(buffer, MAX_PATH);
            link.workingDir = buffer;
            shell->GetIconLocation(buffer, MAX_PATH, &index);
            link.icon = buffer;
            read = true;
        }
        file->Release();
    }
    shell->Release();
    return read;
}

std::vector<std::wstring> desktopLinks() {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((systemtools::desktopDir() + L"\\*.lnk").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    // FindFirstFileW has already filled in the first entry, so it is taken before the next is
    // asked for.
    do
        names.push_back(found.cFileName);
    while (FindNextFileW(find, &found));
    FindClose(find);
    return names;
}

// These tests write to the desktop of the user who runs them. The names found there before the
// test are kept in before_, and TearDown deletes only links that are not among them.
class GameShortcutTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // Paired with CoUninitialize in TearDown; creating and reading links both happen in
        // between.
        CoInitialize(nullptr);
        desktop_ = systemtools::desktopDir();
        ASSERT_FALSE(desktop_.empty());
        before_ = desktopLinks();
    }
    void TearDown() override {
        for (const std::wstring& name : desktopLinks()) {
            bool old = false;
            for (const std::wstring& b : before_)
                old = old || b == name;
            if (!old)
                DeleteFileW((desktop_ + L"\\" + name).c_str());
        }
        ZPPlayerModel::instance().stop();
        test::removeFakeEmulator();
        CoUninitialize();
        TempDirTest::TearDown();
    }

    std::wstring desktop_;
    std::vector<std::wstring> before_;
};

TEST_F(GameShortcutTest, HostileNamesLandOnTheDesktopWithSafeNamesOrNotAtAll) {
    // The space in the folder name shows that the target is stored whole. The emulator is
    // installed before the model starts, so that start can find it.
    const std::wstring emuDir = dir_ + L"\\emu dir";
    ASSERT_TRUE(test::installFakeEmulator(L"twoex", emuDir));
    NoDelegate delegate;
    ZPPlayerModel::instance().start(&delegate);
    ASSERT_EQ(emuDir + L"\\", ZPPlayerModel::instance().playerDir());

    const struct {
        const wchar_t* name;
        // Each ".." keeps its two dots while the backslashes go, so three of them give six dots at
        // the front of a plain file name.
        const wchar_t* file;  // empty: no shortcut
    } cases[] = {
        {L"王者荣耀", L"王者荣耀.lnk"},
        {L"..\\..\\..\\Windows\\System32\\evil", L"......WindowsSystem32evil.lnk"},
        {L"C:\\autoexec", L"Cautoexec.lnk"},
        {L"a<b>|c?*", L"abc.lnk"},
        {L"game. . ", L"game.lnk"},
        {L"PRN", L""},
        {L"aux.lnk", L""},
        {L"..", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        const std::wstring made = systemtools::createGameShortcut(c.name, L"com.tencent.tmgp.sgame");
        // A refused name gives an empty path instead of an error.
        if (!*c.file) {
            EXPECT_EQ(L"", made);
            continue;
        }
        EXPECT_EQ(desktop_ + L"\\" + c.file, made);
        Link link;
        ASSERT_TRUE(readLink(made, link));
        EXPECT_EQ(emuDir + L"\\zpplayer.exe", link.target);
        EXPECT_EQ(L"package=com.tencent.tmgp.sgame", link.arguments);
        EXPECT_EQ(emuDir + L"\\", link.workingDir);
    }
    // Nothing was written anywhere but as the listed desktop files.
    std::vector<std::wstring> added;
    // Of the eight names three are refused, so exactly five new links may appear.
    for (const std::wstring& name : desktopLinks()) {
        bool old = false;
        for (const std::wstring& b : before_)
            old = old || b == name;
        if (!old)
            added.push_back(name);
    }
    EXPECT_EQ(5u, added.size());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(L"C:\\windows\\system32\\evil.lnk"));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(L"C:\\autoexec.lnk"));

    // A package that is not one never reaches the emulator's command line.
    EXPECT_EQ(L"", systemtools::createGameShortcut(L"game", L"com.x \"-evil"));
}

TEST_F(GameShortcutTest, WithoutAnEmulatorTheTargetIsBelowAnEmptyFolder) {
    ASSERT_EQ(L"", ZPPlayerModel::instance().playerDir());
    // The shortcut is made even with no player folder; it keeps its package argument but has no
    // working directory.
    const std::wstring made = systemtools::createGameShortcut(L"离线游戏", L"com.a.b");
    ASSERT_EQ(desktop_ + L"\\离线游戏.lnk", made);
    Link link;
    ASSERT_TRUE(readLink(made, link));
    EXPECT_EQ(L"package=com.a.b", link.arguments);
    EXPECT_EQ(L"", link.workingDir);
}

// Our own sites, from "service.ini" beside the test program: our domain and
// the feed server's base address.
class OwnSitesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The mixed case of the site is deliberate: the URLs in the table are in lower case and
        // must still match.
        ASSERT_TRUE(test::writeFile(test::binDir() + L"service.ini",
                                    "[web]\r\nsite=ChengFeng.com\r\nfeed=http://feed.other.net:8080/feed\r\n"));
    }
    void TearDown() override { DeleteFileW((test::binDir() + L"service.ini").c_str()); }
};

// The host decides, not the text: a domain in the query, before an @ or as the start of a longer
// host is not ours, and "notchengfeng.com" lacks the dot before the domain. The port does not
// matter for our domain. The feed base must end at a path boundary, so "/feedback" fails although
// it begins with "/feed".
const struct {
    const wchar_t* url;
    bool own;
} kSites[] = {
    {L"http://www.chengfeng.com/kthelper/index.html", true},
    {L"https://img.chengfeng.com/a.png", true},
    {L"http://chengfeng.com:8080/", true},
    {L"http://feed.other.net:8080/feed/recommend?x=1", true},
    {L"http://feed.other.net:8080/feedback", false},
    {L"http://other.net/feed", false},
    {L"http://evil.com/?u=.chengfeng.com.", false},
    {L"http://chengfeng.com.evil.com/", false},
    {L"http://notchengfeng.com/", false},
    {L"http://www.chengfeng.com@evil.com/", false},
    {L"ftp://www.chengfeng.com/", false},
    {L"Cookie:user@www.chengfeng.com/", false},
};

TEST_F(OwnSitesTest, OnlyOurDomainAndTheFeedBaseAreOurs) {
    for (const auto& c : kSites)
        EXPECT_EQ(c.own, systemtools::isOwnSiteUrl(c.url)) << testing::PrintToString(std::wstring(c.url));
}

// Without the setting, or with one that is no domain name, the build's
// domain is ours: the stand-in's 127.0.0.1 in a developer build.
TEST(OwnSites, WithoutAUsableSettingTheBuildsDomainIsOurs) {
    const std::wstring ini = test::binDir() + L"service.ini";
    // The first setting is an empty file, the second a site with a path in it; both must fall back
    // to the build's domain.
    for (const char* setting : {"", "[web]\r\nsite=chengfeng.com/x\r\nfeed=http://feed.other.net/feed\r\n"}) {
        SCOPED_TRACE(setting);
        ASSERT_TRUE(test::writeFile(ini, setting));
        EXPECT_TRUE(systemtools::isOwnSiteUrl(L"http://127.0.0.1:9/kthelper/index.html"));
        EXPECT_FALSE(systemtools::isOwnSiteUrl(L"http://www.chengfeng.com/kthelper/index.html"));
    }
    DeleteFileW(ini.c_str());
}

// With no buffer the call cannot succeed, so the error tells the cases apart: a buffer that is too
// small means the entry exists.
bool inCache(const std::wstring& url) {
    DWORD size = 0;
    GetUrlCacheEntryInfoW(url.c_str(), nullptr, &size);
    return GetLastError() == ERROR_INSUFFICIENT_BUFFER;
}

// WinINet adds an entry in two steps: the first call names a file to be filled, the commit ties
// that file to the URL.
bool addToCache(const std::wstring& url) {
    wchar_t file[MAX_PATH] = {};
    if (!CreateUrlCacheEntryW(url.c_str(), 0, L"html", file, 0))
        return false;
    if (!test::writeFile(file, "<html></html>"))
        return false;
    // Zero stands for an unknown expiry and modification time.
    FILETIME never{};
    return CommitUrlCacheEntryW(url.c_str(), file, never, never, NORMAL_CACHE_ENTRY, nullptr, 0, nullptr, nullptr) !=
           FALSE;
}

TEST_F(OwnSitesTest, ClearIECacheDeletesOnlyOurEntries) {
    for (const auto& c : kSites) {
        // The ftp and Cookie rows are left out, so ten entries are added, four of them ours.
        if (std::wstring(c.url).compare(0, 4, L"http") == 0) {
            ASSERT_TRUE(addToCache(c.url)) << testing::PrintToString(std::wstring(c.url));
        }
    }
    // The result counts deleted entries, so entries of ours from elsewhere in the cache would
    // raise it above four.
    EXPECT_EQ(4, systemtools::clearIECache());
    for (const auto& c : kSites) {
        if (std::wstring(c.url).compare(0, 4, L"http") != 0)
            continue;
        EXPECT_EQ(!c.own, inCache(c.url)) << testing::PrintToString(std::wstring(c.url));
        // Removes the foreign entries that were meant to survive, so the test leaves none of its
        // own in the cache.
        DeleteUrlCacheEntryW(c.url);
    }
}

}  // namespace
