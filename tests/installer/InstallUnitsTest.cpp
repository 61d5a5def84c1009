/*
 * Checks the installer's logic that needs no window, from the install folder and the command line
 * to the progress figures and the game list. Most tests run a table of inputs through one function
 * and print the failing input. The game tests follow a download in stages: the file name yields an
 * id, the reply is received under a size limit and parsed, and the games are merged into
 * gamelist.xml, which the assistant's own model must read. Some tests work on the real system,
 * starting child processes and writing temporary folders that they remove at their end.
 */
#include "installer/InstallArgs.h"
#include "installer/InstallLocation.h"
#include "installer/InstallProgress.h"
#include "installer/ZPGameVisitor.h"

#include "assistant/games/ZPGameModel.h"
#include "tests/support/TestSupport.h"
#include "utility/xml/XmlDocument.h"
#include "utility/xml/XmlElement.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

TEST(InstallLocation, ValidityOfTypedFolders) {
    // A bare root is refused however many separators follow it. Blanks around the whole text are
    // accepted, a blank name inside it is not. k:\games differs from c:\games in the drive alone,
    // so the machine needs a C: and no K: here.
    const struct {
        const wchar_t* path;
        bool valid;
    } cases[] = {
        {L"c:\\", false},          {L"c:\\games", true},        {L"C:/Games/", true},
        {L"c:\\ga*mes", false},    {L"c:\\\\\\", false},        {L"c:\\a\\ \\b", false},
        {L"c:\\a\\b?", false},     {L"k:\\games", false},       {L"  c:\\games\\  ", true},
        {L"c:", false},            {L"c:\\x<y", false},         {L"c:\\Morlex\\assistant\\", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.valid, InstallLocation::isValidPath(c.path)) << c.path;
}

TEST(InstallLocation, ApplyingAFolderNormalisesItAndNamesTheProduct) {
    // The final separator depends on the case: C:\Games gains \assistant without one, a drive root
    // gains assistant\, and a folder whose name already ends in assistant gains just the
    // separator.
    const struct {
        const wchar_t* text;
        const wchar_t* stored;
    } cases[] = {
        {L"C:\\", L"C:\\assistant\\"},
        {L"C:\\Games", L"C:\\Games\\assistant"},
        {L"C:/Games//x/", L"C:\\Games\\x\\assistant"},
        {L"C:\\my assistant", L"C:\\my assistant\\"},
        {L"C:\\ga*mes", L"C:\\ga*mes"},  // invalid: kept as typed for the error state
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.stored, InstallLocation::applyInstallFolder(L"C:\\old\\", c.text)) << c.text;
    // Text equal to the current folder comes back unchanged. Put through the rules above, C:\old
    // would have become C:\old\assistant, and so an edit field left alone would grow with each
    // pass.
    EXPECT_EQ(L"C:\\old", InstallLocation::applyInstallFolder(L"C:\\old", L"C:\\old"));
}

TEST(InstallLocation, FreeSpaceAndProcesses) {
    EXPECT_GT(InstallLocation::freeMegabytes(L"C:\\whatever"), 1.0);
    // K: is mapped by no test (the full-disk test maps Q: meanwhile).
    EXPECT_EQ(0.0, InstallLocation::freeMegabytes(L"k:\\"));
    const std::wstring drive = InstallLocation::maxFreeSpaceDrive();
    ASSERT_EQ(3u, drive.size());
    EXPECT_EQ(L":\\", drive.substr(1));

    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // name.
    const std::wstring name = std::wstring(self).substr(std::wstring(self).find_last_of(L"\\/") + 1);
    EXPECT_TRUE(InstallLocation::isProcessRunning(name));
    EXPECT_FALSE(InstallLocation::isProcessRunning(L"zp_no_such_program.exe"));
}

// Every process of the name ends, whatever the letter case, before the call
// returns; a process of another name, and the caller under the same name,
// live on.
TEST(InstallLocation, EndingProcessesByName) {
    wchar_t selfPath[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, selfPath, MAX_PATH);
    const std::wstring self = std::wstring(selfPath).substr(std::wstring(selfPath).find_last_of(L"\\/") + 1);
    const std::wstring dir = test::makeTempDir(L"kill");
    // Child 0 runs under this test program's own name, 1 and 2 share the name to be ended, and 3
    // must outlive both of the first two kills. The indexes below rely on this order.
    const std::wstring names[] = {self, L"zpkillme.exe", L"zpkillme.exe", L"zpsurvivor.exe"};
    test::Child children[4];
    for (size_t i = 0; i < 4; ++i) {
        const std::wstring copy = dir + L"\\" + names[i];
        CopyFileW((test::binDir() + L"zptest_child.exe").c_str(), copy.c_str(), FALSE);
        // Started in the build folder, where the child's DLLs are.
        ASSERT_TRUE(test::startChild(L"\"" + copy + L"\" sleep:60000", children[i], test::binDir())) << names[i];
    }
    ASSERT_TRUE(test::pumpUntil([] { return InstallLocation::isProcessRunning(L"zpsurvivor.exe"); }, 5000));
    EXPECT_TRUE(InstallLocation::isProcessRunning(L"ZPKILLME.EXE"));

    InstallLocation::killProcess(L"ZPKillMe.EXE");
    // wait(0) does not wait and gives -1 for a child still running, so these checks hold only if
    // killProcess itself waited for the processes to end.
    EXPECT_NE(-1, children[1].wait(0));
    EXPECT_NE(-1, children[2].wait(0));
    EXPECT_FALSE(InstallLocation::isProcessRunning(L"zpkillme.exe"));
    EXPECT_EQ(-1, children[3].wait(0));

    InstallLocation::killProcess(self);  // returns only if this process lives on
    EXPECT_NE(-1, children[0].wait(0));
    EXPECT_EQ(-1, children[3].wait(0));

    // The last child must end before removeTree, as Windows does not delete the file of a running
    // program.
    InstallLocation::killProcess(L"zpsurvivor.exe");
    EXPECT_NE(-1, children[3].wait(0));
    test::removeTree(dir);
}

TEST(InstallArgs, ModesAndTheUpdatersFolder) {
    const std::wstring holder = test::makeTempDir(L"holder");
    ASSERT_TRUE(test::writeFile(holder + L"\\zpmarket.exe", "MZ"));
    // A folder with blanks and letters outside any ANSI code page: "澄枫 助手".
    const std::wstring spaced = test::makeTempDir(L"holder \x6F84\x67AB \x52A9\x624B") + L"\\";
    ASSERT_TRUE(test::writeFile(spaced + L"zpmarket.exe", "MZ"));
    const std::wstring empty = test::makeTempDir(L"empty");
    // A --path equal to this folder is accepted although the test puts no zpmarket.exe there.
    // Letter case and a final separator do not matter for the match, and the path is kept as
    // typed.
    const std::wstring registered = L"C:\\Morlex\\assistant\\";
    // spaced already ends with a backslash, so the quoted rows end in two backslashes and a quote.
    // By the Windows argument rules that is one backslash and the closing quote, which gives
    // spaced again. --silence counts as a whole argument only: x--silence and --silence=1 leave
    // silent false. A refused path leaves the default folder and fromUpdate false.
    const struct {
        std::wstring line;
        bool silent;
        bool fromUpdate;
        std::wstring path;
    } cases[] = {
        {L"", false, false, L"D:\\default\\"},
        {L"--silence", true, false, L"D:\\default\\"},
        {L"x--silence --silencex \"--silence=1\"", false, false, L"D:\\default\\"},
        {L"x --path=C:\\Morlex\\assistant --silence", true, true, L"C:\\Morlex\\assistant"},
        {L"--path=c:\\morlex\\assistant\\", false, true, L"c:\\morlex\\assistant\\"},
        {L"--path=" + holder + L" --silence", true, true, holder},
        // The folder as the assistant passes it now: one quoted argument.
        {L"--path=\"" + spaced + L"\\\"", false, true, spaced},
        {L"--silence --path=\"" + spaced + L"\\\"", true, true, spaced},
        // As earlier assistants passed it: unquoted, up to the end.
        {L"--path=" + spaced, false, true, spaced},
        {L"--path=" + spaced + L" --silence", true, true, spaced},
        // Neither registered nor holding the assistant: ignored.
        {L"--path=" + empty, false, false, L"D:\\default\\"},
        {L"--path=C:\\Windows\\System32", false, false, L"D:\\default\\"},
        {L"--path=C:\\Morlex\\my assistant", false, false, L"D:\\default\\"},
        {L"--path=", false, false, L"D:\\default\\"},
    };
    for (const auto& c : cases) {
        InstallArgs args;
        args.parse(c.line, L"D:\\default\\", registered);
        EXPECT_EQ(c.silent, args.silent) << testing::PrintToString(c.line);
        EXPECT_EQ(c.fromUpdate, args.fromUpdate) << testing::PrintToString(c.line);
        EXPECT_EQ(c.path, args.path) << testing::PrintToString(c.line);
    }
    test::removeTree(holder);
    test::removeTree(spaced);
    test::removeTree(empty);
}

TEST(InstallProgress, NeverMovesBackwardsAndKeepsTheLabelOnTheBar) {
    InstallProgress progress;
    std::vector<int> shown;
    // The values after 50 start again at 0, as when a second phase counts anew. Nothing is shown
    // until 56 passes the 50 already reached, while the very first 0 is accepted.
    for (int p : {0, 10, 50, 0, 7, 14, 21, 28, 35, 42, 49, 56, 63, 75, 90, 100})
        if (progress.show(p))
            shown.push_back(p);
    EXPECT_EQ((std::vector<int>{0, 10, 50, 56, 63, 75, 90, 100}), shown);

    EXPECT_EQ(0, InstallProgress::percentOf(0.004));
    EXPECT_EQ(70, InstallProgress::percentOf(0.7));
    // Such fractions have no exact binary form, and a product just under 63 would show as 62 if it
    // were simply cut off.
    EXPECT_EQ(63, InstallProgress::percentOf(9 * 0.7 / 10));

    // The spacer is the filled width less 20: 50 percent of 400 is 200, which gives 180. It is
    // held to at least 1, and at 100 percent to 360 where the sum would be 380, so the label keeps
    // 40 pixels of the bar.
    EXPECT_EQ(1, InstallProgress::labelSpacerWidth(0, 400));
    EXPECT_EQ(1, InstallProgress::labelSpacerWidth(3, 400));  // x - 20 would be negative
    EXPECT_EQ(180, InstallProgress::labelSpacerWidth(50, 400));
    EXPECT_EQ(360, InstallProgress::labelSpacerWidth(100, 400));
}

TEST(ZPGameVisitor, GameIdFromTheInstallersFileName) {
    // The id is the last of four dotted numbers between an underscore and .exe, in a path with a
    // folder part. Three numbers, a leading zero, a letter among the digits or a missing .exe give
    // an empty id. Dots before the underscore do no harm, as in a.b_1.0.13.99.exe.
    const struct {
        const wchar_t* path;
        const wchar_t* id;
    } cases[] = {
        {L"C:\\dl\\name_1.0.13.52013.exe", L"52013"},
        {L"C:/dl/game_2.1.0.7.exe", L"7"},
        {L"C:\\dl\\zpmkinstall.exe", L""},
        {L"name_1.0.13.52013.exe", L""},  // no folder part
        {L"C:\\dl\\name_1.0.13.052013.exe", L""},
        {L"C:\\dl\\name_1.0.13.52x13.exe", L""},
        {L"C:\\dl\\name_1.0.52013.exe", L""},
        {L"C:\\dl\\name_1.0.13.52013", L""},
        {L"C:\\dl\\a.b_1.0.13.99.exe", L"99"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.id, ZPGameVisitor::gameIdFromFileName(c.path)) << c.path;
}

TEST(ZPGameVisitor, ParsesTheGamesOfAReply) {
    const auto games = ZPGameVisitor::parseGames(
        "{\"result\":[{\"app_download_url\":\"http://h/a.apk\",\"app_package_name\":\"com.a\","
        "\"gamename\":\"\xE4\xB8\x89\xE5\x9B\xBD\",\"game_slt_url\":\"http://h/a.png\"},{\"gamename\":7},3]}");
    // The array has three entries: the object whose gamename is a number still counts, with an
    // empty name, and the bare 3 is skipped.
    ASSERT_EQ(2u, games.size());
    EXPECT_EQ(L"http://h/a.apk", games[0].downloadUrl);
    EXPECT_EQ(L"com.a", games[0].packageName);
    EXPECT_EQ(L"\x4E09\x56FD", games[0].gameName);
    EXPECT_EQ(L"http://h/a.png", games[0].iconUrl);
    EXPECT_EQ(L"", games[1].gameName);
    for (const char* bad : {"", "[]", "{\"result\":{}}", "{\"result\":", "null"})
        EXPECT_TRUE(ZPGameVisitor::parseGames(bad).empty()) << bad;
    // Nested three million deep: a parse error, not a stack overflow.
    EXPECT_TRUE(ZPGameVisitor::parseGames(std::string(3000000, '[')).empty());
}

// The elevated installer reads the reply into memory: at most 4 MB of it,
// whether announced or not.
TEST(ZPGameVisitor, AReplyLargerThanTheLimitIsRefused) {
    const int limit = 4 * 1024 * 1024;
    ZPGameVisitor visitor;
    // Refused on the announced length alone, before any data. The same visitor must then still
    // accept a reply of exactly the limit.
    EXPECT_FALSE(visitor.onResponse(limit + 1, 200));
    ASSERT_TRUE(visitor.onResponse(limit, 200));
    const std::string chunk(1024 * 1024, ' ');
    // Four chunks of 1048576 bytes add up to exactly 4194304 and pass; the single byte after them
    // is refused, so the count runs over the data received.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(visitor.onData(chunk.data(), static_cast<int>(chunk.size()))) << i;
    EXPECT_FALSE(visitor.onData(" ", 1));
}

namespace {

// One comparison of the tuples covers the thirteen fields listed. A field added to GameRecord is
// not compared until it is added here.
auto fieldsOf(const GameRecord& r) {
    return std::make_tuple(r.vmIndex, r.gamename, r.gameid, r.installed, r.package, r.activity, r.url, r.apkpath,
                           r.recvsize, r.totalsize, r.downloaded, r.iconUrl, r.status);
}

}  // namespace

// The installer adds its game to the list the assistant keeps: the assistant
// reads every field of both records, and its next save writes the very bytes
// the installer wrote.
TEST(ZPGameVisitor, TheAssistantReadsTheMergedListWholeAndWritesItBackAlike) {
    const std::wstring dir = test::makeTempDir(L"gamelist");
    GameRecord kept;
    kept.vmIndex = 2;
    // Quotes, an ampersand, an angle bracket and letters outside ASCII make a difference in
    // escaping or encoding between the two writers show up.
    kept.gamename = L"\"Old\" & <\x738B>";
    kept.gameid = L"77";
    kept.installed = L"1";
    kept.package = L"com.old";
    kept.activity = L"com.old/.Main";
    kept.url = L"http://h/o.apk?a=1&b=2";
    kept.apkpath = L"D:\\\x6E38 dir\\o.apk";
    kept.recvsize = 5;
    kept.totalsize = 10;
    kept.downloaded = false;
    kept.iconUrl = L"http://h/o.png";
    kept.status = GamePaused;
    {
        // No save is called here, so the file must have been written by the time this block ends;
        // the merge below reads it from disk.
        ZPGameModel model(dir + L"\\");
        model.addGame(kept);
    }
    ASSERT_TRUE(ZPGameVisitor::saveMergedList(dir, {{L"http://h/n.apk", L"com.new", L"New", L"http://h/n.png"}}));
    const std::string merged = test::readFile(dir + L"\\gamelist.xml");

    ZPGameModel model(dir + L"\\");
    ASSERT_TRUE(model.load());
    const std::vector<GameRecord> games = model.allGames();
    ASSERT_EQ(2u, games.size());
    // vmIndex, gameid and activity keep the defaults of GameRecord, so what the installer writes
    // for them must read back as those defaults.
    GameRecord added;
    added.gamename = L"New";
    added.installed = L"0";
    added.package = L"com.new";
    added.url = L"http://h/n.apk";
    added.apkpath = dir + L"\\apk\\com.new.apk";
    added.recvsize = 0;
    added.totalsize = 0;
    added.downloaded = false;
    added.iconUrl = L"http://h/n.png";
    added.status = GamePaused;
    EXPECT_EQ(fieldsOf(added), fieldsOf(games[0]));
    EXPECT_EQ(fieldsOf(kept), fieldsOf(games[1]));

    ASSERT_TRUE(model.save());
    EXPECT_EQ(merged, test::readFile(dir + L"\\gamelist.xml"));
    test::removeTree(dir);
}

TEST(ZPGameVisitor, MergedListPutsNewGamesFirstAndKeepsKnownOnes) {
    const std::wstring dir = test::makeTempDir(L"gamelist");
    ASSERT_TRUE(test::writeFile(
        dir + L"\\gamelist.xml",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<games>"
        "<game vmIndex=\"0\" gamename=\"Old\" gameid=\"9\" installed=\"1\" package=\"com.old\" activity=\"a.Main\" "
        "url=\"u\" apkpath=\"p\" recvsize=\"5\" totalsize=\"10\" downloaded=\"\" iconUrl=\"i\"/>"
        "<game gamename=\"Broken\" package=\"com.broken\"/>"
        "<game vmIndex=\"1\" gamename=\"Known\" package=\"com.known\" downloaded=\"0\"/>"
        "</games>"));
    // com.known is already in the list, and the stored entry must win over the fetched one: its
    // name stays "Known", not "Known again".
    std::vector<FetchedGame> games = {{L"http://h/n.apk", L"com.new", L"New", L"http://h/n.png"},
                                      {L"http://h/k.apk", L"com.known", L"Known again", L""}};
    ASSERT_TRUE(ZPGameVisitor::saveMergedList(dir, games));

    utility::XmlDocument doc;
    ASSERT_TRUE(doc.loadFromFile(dir + L"\\gamelist.xml"));
    utility::XmlElement* root = doc.rootElement();
    ASSERT_EQ(L"games", root->name());
    // One new game, then Old and Known in their stored order. Broken is dropped; unlike Known it
    // has neither vmIndex nor downloaded.
    ASSERT_EQ(3, root->childCount());
    utility::XmlElement* added = root->child(0);
    EXPECT_EQ(L"com.new", added->attribute(L"package"));
    EXPECT_EQ(L"0", added->attribute(L"vmIndex"));
    EXPECT_EQ(L"0", added->attribute(L"downloaded"));
    EXPECT_EQ(dir + L"\\apk\\com.new.apk", added->attribute(L"apkpath"));
    EXPECT_EQ(L"http://h/n.png", added->attribute(L"iconUrl"));
    EXPECT_EQ(L"com.old", root->child(1)->attribute(L"package"));
    EXPECT_EQ(L"1", root->child(1)->attribute(L"downloaded"));  // empty counts as downloaded
    EXPECT_EQ(L"a.Main", root->child(1)->attribute(L"activity"));
    EXPECT_EQ(L"10", root->child(1)->attribute(L"totalsize"));
    EXPECT_EQ(L"Known", root->child(2)->attribute(L"gamename"));
    EXPECT_EQ(L"-1", root->child(2)->attribute(L"recvsize"));
    test::removeTree(dir);
}
