/*
 * Drives the game list model against a real gamelist.xml in a temporary folder and checks both the
 * records in memory and the bytes on disk. The tests write a list by hand or through the model,
 * then read it back with a second model, which shows what a restart would find. Later tests damage
 * the list or block the names used for its copies, to pin down that no save destroys a list that
 * has not been kept. The fixture supplies the paths, and a recording delegate supplies the order
 * of change notices.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "assistant/games/IGameDelegate.h"
#include "assistant/games/ZPGameModel.h"
#include "tests/support/TestSupport.h"

namespace {

std::string repeat(const std::string& text, int times) {
    std::string out;
    out.reserve(text.size() * times);
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// Keeps the package of each change notice in order and with repeats, so a test can check both how
// many notices came and that an ignored call sent none.
struct RecordingDelegate : IGameDelegate {
    void onGameChanged(const std::wstring& package) override { changed.push_back(package); }
    void onSearchTip(const std::wstring&) override {}
    std::vector<std::wstring> changed;
};

// Fields not set here keep the defaults of GameRecord, so a test that depends on one of them, such
// as downloaded, sets it itself.
GameRecord makeGame(const std::wstring& package, int vmIndex, const std::wstring& name = L"game") {
    GameRecord r;
    r.package = package;
    r.vmIndex = vmIndex;
    r.gamename = name;
    return r;
}

// True for folders as well as files, which the check for the apk folder relies on.
bool exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The file system's number of the file; 0 when it cannot be read.
ULONGLONG fileId(const std::wstring& path) {
    // Access 0 asks for metadata without read or write rights, and sharing everything avoids a
    // clash with other open handles. OPEN_EXISTING keeps the check from creating the file it looks
    // for.
    HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    BY_HANDLE_FILE_INFORMATION info = {};
    const bool read = file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &info);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    // The cast comes before the shift because a 32-bit value cannot be shifted by 32. For example,
    // high 1 and low 5 give 4294967296 + 5 = 4294967301.
    return read ? (static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow : 0;
}

class ZPGameModelTest : public test::TempDirTest {
protected:
    // The base class has to run first because folder_ is built from dir_. The trailing backslash
    // lets the tests append file names directly.
    void SetUp() override {
        TempDirTest::SetUp();
        folder_ = dir_ + L"\\";
        list_ = folder_ + L"gamelist.xml";
    }

    // The games a fresh model (a restarted assistant) reads from the file.
    std::vector<GameRecord> reload() {
        // Records come back grouped by package, since mainGames gives one record for each package
        // and gamesOfPackage then gives its instances. The result of load is ignored: a list that
        // cannot be read gives an empty vector. Loading a damaged list here also makes its copy,
        // as it does in any other model.
        ZPGameModel model(folder_);
        model.load();
        std::vector<GameRecord> all;
        for (const GameRecord& r : model.mainGames()) {
            for (const GameRecord& g : model.gamesOfPackage(r.package))
                all.push_back(g);
        }
        return all;
    }

    std::wstring folder_;
    std::wstring list_;
};

TEST_F(ZPGameModelTest, ConstructionCreatesTheApkFolder) {
    ZPGameModel model(folder_);
    EXPECT_TRUE(exists(folder_ + L"apk"));
    EXPECT_EQ(folder_ + L"apk\\com.a.b.apk", model.apkPath(L"com.a.b"));
    EXPECT_EQ(folder_ + L"imagecache\\com.a.b.png", model.iconPath(L"com.a.b"));
    // An empty package gives the default icon, without the folder in front.
    EXPECT_EQ(L"app_icon.png", model.iconPath(L""));
}

// Hand-written file: one element per load rule.
TEST_F(ZPGameModelTest, LoadAppliesTheReadingRules) {
    ASSERT_TRUE(test::writeFile(list_,
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
        "<library>\r\n"
        "<game vmIndex=\"0\" gamename=\"Ready\" package=\"p.ready\" recvsize=\"1\" totalsize=\"1\" installed=\"yes\"/>\r\n"
        "<game vmIndex=\"0\" gamename=\"Zero\" package=\"p.zero\" recvsize=\"0\" totalsize=\"0\" downloaded=\"\"/>\r\n"
        "<game vmIndex=\"0\" gamename=\"Half\" package=\"p.half\" recvsize=\"500\" totalsize=\"1000\" downloaded=\"0\"/>\r\n"
        "<game vmIndex=\"0\" gamename=\"NoSizes\" package=\"p.nosizes\" downloaded=\"true\"/>\r\n"
        "<game gamename=\"NoIndex\" package=\"p.noindex\" recvsize=\"1\" totalsize=\"1\"/>\r\n"
        "<game vmIndex=\"0\" gamename=\"\" package=\"p.noname\"/>\r\n"
        "<game vmIndex=\"0\" gamename=\"NoPackage\"/>\r\n"
        "<item vmIndex=\"x\" gamename=\"Junk\" package=\"p.junk\" recvsize=\"9z\" totalsize=\" 9\"/>\r\n"
        "<game vmIndex=\"2\" gamename=\"Second\" package=\"p.ready\" downloaded=\"1\"/>\r\n"
        "</library>\r\n"));
    ZPGameModel model(folder_);
    ASSERT_TRUE(model.load());

    // The rows show how attributes are read. A missing size becomes -1, "9z" and " 9" both become
    // 9, and the index "x" becomes 0. Equal sizes of 1 or 9 make a game ready, but 0 of 0 or two
    // missing sizes leave it paused. A missing or empty downloaded counts as true and "1" does
    // too, while "0" and "true" count as false. Neither the root's name nor the element's name
    // matters: "library" and "item" are accepted.
    struct Expect {
        const wchar_t* package;
        int vmIndex;
        int status;
        int recvsize;
        int totalsize;
        bool downloaded;
    } expected[] = {
        {L"p.ready", 0, GameReady, 1, 1, true},
        {L"p.ready", 2, GamePaused, -1, -1, true},
        {L"p.zero", 0, GamePaused, 0, 0, true},
        {L"p.half", 0, GamePaused, 500, 1000, false},
        {L"p.nosizes", 0, GamePaused, -1, -1, false},
        {L"p.junk", 0, GameReady, 9, 9, true},
    };
    for (const Expect& e : expected) {
        GameRecord* r = model.find(e.package, e.vmIndex);
        ASSERT_TRUE(r) << e.package;
        EXPECT_EQ(e.status, r->status) << e.package;
        EXPECT_EQ(e.recvsize, r->recvsize) << e.package;
        EXPECT_EQ(e.totalsize, r->totalsize) << e.package;
        EXPECT_EQ(e.downloaded, r->downloaded) << e.package;
    }
    EXPECT_EQ(L"yes", model.find(L"p.ready", 0)->installed);
    // An element without an index, with an empty name or without a package is dropped, and the
    // lookup of a package is case-sensitive.
    EXPECT_EQ(nullptr, model.find(L"p.noindex", 0));
    EXPECT_EQ(nullptr, model.find(L"p.noname", 0));
    EXPECT_EQ(nullptr, model.find(L"P.READY", 0));
    // Six records were loaded, but the two of p.ready share one main entry, which leaves five.
    // They keep the order of the file, so p.junk is last.
    EXPECT_EQ(5u, model.mainGames().size());
    EXPECT_EQ(L"p.junk", model.mainGames().back().package);
}

TEST_F(ZPGameModelTest, SaveWritesTheTwelveAttributesInOrder) {
    ZPGameModel model(folder_);
    ASSERT_TRUE(model.save());
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<games/>\r\n", test::readFile(list_));

    GameRecord r = makeGame(L"com.x", 1, L"X & Y");
    r.activity = L".Main";
    r.apkpath = L"C:\\apk\\com.x.apk";
    r.url = L"http://h/a?b=1&c=2";
    r.installed = L"i";
    r.iconUrl = L"http://h/i.png";
    r.gameid = L"42";
    r.recvsize = 10;
    r.totalsize = 20;
    r.downloaded = false;
    // No save call follows: addGame writes the list itself, and the comparison below depends on
    // that.
    model.addGame(r);
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<games>\r\n"
              "<game vmIndex=\"1\" gamename=\"X &amp; Y\" gameid=\"42\" installed=\"i\" package=\"com.x\""
              " activity=\".Main\" url=\"http://h/a?b=1&amp;c=2\" apkpath=\"C:\\apk\\com.x.apk\""
              " recvsize=\"10\" totalsize=\"20\" downloaded=\"0\" iconUrl=\"http://h/i.png\"/>\r\n"
              "</games>\r\n",
              test::readFile(list_));
}

TEST_F(ZPGameModelTest, EveryFieldSurvivesSaveAndLoad) {
    // The name mixes what XML handling easily loses: quotes and markup characters, line breaks and
    // a tab, which a parser turns into spaces in an attribute unless they are written as character
    // references, and a surrogate pair, which must become one four-byte UTF-8 sequence.
    GameRecord r = makeGame(L"com.\x4E2D.game", 0, L"\"王者\" <&> 'x'\r\n\t\xD83D\xDE00");
    r.activity = L"com.a/.Main$1";
    r.apkpath = L"D:\\游戏 dir\\a&b.apk";
    r.url = L"http://h/d?x=<y>&z=\"1\"";
    r.installed = L"  spaced  ";
    r.iconUrl = L"\xD840\xDC00.png";
    r.gameid = L"id'1";
    // The largest int must pass through the text form without overflow. As both sizes are equal
    // and positive, the loaded record is also ready.
    r.recvsize = 2147483647;
    r.totalsize = 2147483647;
    {
        ZPGameModel model(folder_);
        model.addGame(r);
    }
    std::vector<GameRecord> loaded = reload();
    ASSERT_EQ(1u, loaded.size());
    const GameRecord& g = loaded[0];
    EXPECT_EQ(r.package, g.package);
    EXPECT_EQ(r.gamename, g.gamename);
    EXPECT_EQ(r.activity, g.activity);
    EXPECT_EQ(r.apkpath, g.apkpath);
    EXPECT_EQ(r.url, g.url);
    EXPECT_EQ(r.installed, g.installed);
    EXPECT_EQ(r.iconUrl, g.iconUrl);
    EXPECT_EQ(r.gameid, g.gameid);
    EXPECT_EQ(r.recvsize, g.recvsize);
    EXPECT_EQ(r.totalsize, g.totalsize);
    EXPECT_TRUE(g.downloaded);
    EXPECT_EQ(GameReady, g.status);
}

TEST_F(ZPGameModelTest, InstancesOfAPackageAreSeparateRecordsAndDeletedTogether) {
    ZPGameModel model(folder_);
    RecordingDelegate delegate;
    model.setDelegate(&delegate);
    model.addGame(makeGame(L"p.a", 0));
    model.addGame(makeGame(L"p.b", 0));
    model.addGame(makeGame(L"p.a", 1));
    model.addGame(makeGame(L"p.a", 3));
    // The pair of package and index is the key: a second p.a with index 1 changes nothing, keeps
    // the first name and sends no notice, so four records and four notices remain.
    model.addGame(makeGame(L"p.a", 1, L"ignored"));
    EXPECT_EQ(L"game", model.find(L"p.a", 1)->gamename);
    EXPECT_EQ(4u, reload().size());
    // The lowest free index is taken, not the highest plus one: p.a holds 0, 1 and 3, which gives
    // 2, and p.b holds 0, which gives 1.
    EXPECT_EQ(2, model.nextVmIndex(L"p.a"));
    EXPECT_EQ(1, model.nextVmIndex(L"p.b"));
    EXPECT_EQ(3u, model.gamesOfPackage(L"p.a").size());
    EXPECT_EQ((std::vector<std::wstring>{L"p.a", L"p.b", L"p.a", L"p.a"}), delegate.changed);

    // Just the instance with index 3 is downloading, yet delGame must report it, so its result
    // cannot come from the main record alone. The caller learns this way that a download was
    // running.
    model.find(L"p.a", 3)->status = GameDownloading;
    delegate.changed.clear();
    EXPECT_EQ(GameDownloading, model.delGame(L"p.a", false));
    EXPECT_TRUE(model.gamesOfPackage(L"p.a").empty());
    // Three records go, but one notice is sent for the package.
    EXPECT_EQ(std::vector<std::wstring>{L"p.a"}, delegate.changed) << "the window hears of the deletion";
    std::vector<GameRecord> left = reload();
    ASSERT_EQ(1u, left.size());
    EXPECT_EQ(L"p.b", left[0].package);
    EXPECT_EQ(GameNone, model.delGame(L"p.none", false));
}

TEST_F(ZPGameModelTest, DelGameRemovesTheFilesOfThePackageOnly) {
    ZPGameModel model(folder_);
    // The model creates the apk folder when constructed but not imagecache, so the test creates
    // that one itself before placing an icon in it.
    ASSERT_TRUE(CreateDirectoryW((folder_ + L"imagecache").c_str(), nullptr));
    const std::wstring files[] = {folder_ + L"apk\\p.a.apk", folder_ + L"apk\\p.a.apk.tmp",
                                  folder_ + L"imagecache\\p.a.png"};
    for (const std::wstring& f : files)
        ASSERT_TRUE(test::writeFile(f, "x"));
    ASSERT_TRUE(test::writeFile(folder_ + L"apk\\p.b.apk", "x"));
    // Joined without a check, "apk\..\victim.apk" would resolve to this file, so its survival
    // shows that the name was refused.
    ASSERT_TRUE(test::writeFile(folder_ + L"victim.apk", "x"));
    model.addGame(makeGame(L"p.a", 0));

    model.delGame(L"p.a", true);
    for (const std::wstring& f : files)
        EXPECT_FALSE(exists(f));
    EXPECT_TRUE(exists(folder_ + L"apk\\p.b.apk"));

    // A package name from a page must not reach outside the folders.
    model.addGame(makeGame(L"..\\victim", 0));
    model.delGame(L"..\\victim", true);
    EXPECT_TRUE(exists(folder_ + L"victim.apk"));
    // A refused package name gives an empty path, for a relative name as for one with a drive.
    EXPECT_EQ(L"", model.apkPath(L"..\\victim"));
    EXPECT_EQ(L"", model.iconPath(L"C:\\Windows\\x"));
}

TEST_F(ZPGameModelTest, ChangeGameStatusUpdatesTheMainRecordAndSaves) {
    ZPGameModel model(folder_);
    RecordingDelegate delegate;
    model.setDelegate(&delegate);
    GameRecord r = makeGame(L"p.a", 0);
    r.downloaded = false;
    model.addGame(r);
    model.addGame(makeGame(L"p.only1", 1));
    delegate.changed.clear();

    model.changeGameStatus(L"p.a", GameDownloading);
    EXPECT_EQ(GameDownloading, model.find(L"p.a", 0)->status);
    // Starting a download sets the downloaded flag, which was false when the game was added, and
    // the reload shows that the change was saved at once.
    EXPECT_TRUE(reload()[0].downloaded);
    model.changeGameStatus(L"p.a", GameInstalling);
    EXPECT_EQ(GameInstalling, model.find(L"p.a", 0)->status);
    EXPECT_EQ((std::vector<std::wstring>{L"p.a", L"p.a"}), delegate.changed);

    std::string before = test::readFile(list_);
    // The status change looks for the record with index 0. This package has just index 1, so the
    // status stays 0, no notice is sent and the file keeps its bytes.
    model.changeGameStatus(L"p.only1", GameReady);
    EXPECT_EQ(0, model.find(L"p.only1", 1)->status);
    EXPECT_EQ(2u, delegate.changed.size());
    EXPECT_EQ(before, test::readFile(list_));
}

TEST_F(ZPGameModelTest, NamesAndRemovalsReachTheFileOnlyWithTheNextSave) {
    ZPGameModel model(folder_);
    model.addGame(makeGame(L"p.a", 0, L"old"));
    model.addGame(makeGame(L"p.a", 1, L"one"));
    // Renaming and removing change the records in memory and do not save, unlike addGame and
    // changeGameStatus. A caller that wants them kept has to call save.
    model.setGameName(L"p.a", 0, L"new");
    model.removeGame(L"p.a", 1);
    EXPECT_EQ(L"new", model.find(L"p.a", 0)->gamename);
    EXPECT_EQ(nullptr, model.find(L"p.a", 1));

    // A crash now: the restarted assistant finds the old state.
    std::vector<GameRecord> after = reload();
    ASSERT_EQ(2u, after.size());
    EXPECT_EQ(L"old", after[0].gamename);

    model.save();
    after = reload();
    ASSERT_EQ(1u, after.size());
    EXPECT_EQ(L"new", after[0].gamename);
}

TEST_F(ZPGameModelTest, AMissingFileStartsAnEmptyLibrary) {
    ZPGameModel model(folder_);
    // A missing list also makes load return false, but it is not treated as damage: saving works
    // at once and no copy is made.
    EXPECT_FALSE(model.load());
    EXPECT_TRUE(model.mainGames().empty());
    model.addGame(makeGame(L"p.a", 0));
    EXPECT_EQ(1u, reload().size());
    EXPECT_FALSE(exists(list_ + L".damaged"));
}

// A damaged file is read as far as it goes and kept beside the list before
// the first save can overwrite it.
TEST_F(ZPGameModelTest, ADamagedFileIsKeptAndReadAsFarAsItGoes) {
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<games>\r\n";
    const std::string a = "<game vmIndex=\"0\" gamename=\"A\" package=\"p.a\"/>\r\n";
    const std::string b = "<game vmIndex=\"0\" gamename=\"B\" package=\"p.b\"/>\r\n";
    // The last member is the number of games that stand before the damage. A list with all its
    // games but no closing tag still counts as damaged, and so does one with a name that is not
    // UTF-8. The binary cases pass their length because a string built from a bare literal would
    // end at the first zero byte.
    struct Case {
        const char* what;
        std::string bytes;
        size_t readable;
    } cases[] = {
        {"cut in a tag", head + a + b.substr(0, 20), 1},
        {"cut after a tag", head + a + b, 2},
        {"bad syntax", head + a + "<game vmIndex=0/>" + b + "</games>", 1},
        {"empty", "", 0},
        {"binary junk", std::string("\x1F\x8B\x08\x00\x00\x00\x00\xFF\x03", 9), 0},
        {"UTF-16", std::string("\xFF\xFE<\0g\0", 6), 0},
        {"GBK names", head + "<game vmIndex=\"0\" gamename=\"\xCD\xF5\xD5\xDF\" package=\"p.a\"/>\r\n</games>\r\n", 1},
        {"nested 100,000 deep", head + a + repeat("<x>", 100000) + repeat("</x>", 100000) + "</games>\r\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(test::writeFile(list_, c.bytes));
        // The copy from the previous case has to go, or the check below could not tell which case
        // made it.
        DeleteFileW((list_ + L".damaged").c_str());
        ZPGameModel model(folder_);
        // Load reports success as soon as one game could be read, even from a damaged list.
        EXPECT_EQ(c.readable > 0, model.load());
        EXPECT_EQ(c.readable, model.mainGames().size());
        // The copy exists right after load, before any save. The same check after addGame shows
        // that the save did not replace it with the new list.
        EXPECT_EQ(c.bytes, test::readFile(list_ + L".damaged"));

        model.addGame(makeGame(L"p.new", 0));
        EXPECT_EQ(c.readable + 1, reload().size());
        EXPECT_EQ(c.bytes, test::readFile(list_ + L".damaged"));
    }
}

TEST_F(ZPGameModelTest, NoSaveWhileADamagedFileCannotBeKept) {
    const std::string damaged = "<games><game vmIndex=\"0\" gamename=\"A\" package=\"p.a\"/>";
    ASSERT_TRUE(test::writeFile(list_, damaged));
    // The copy's names, beside the list and in the spare folder, are taken by
    // folders, so the copy fails.
    const std::wstring spare = folder_ + L"apk\\gamelist.xml.damaged";
    // The spare name lies in the apk folder, which the model would create too late for this setup.
    ASSERT_TRUE(CreateDirectoryW((folder_ + L"apk").c_str(), nullptr));
    for (const std::wstring& taken : {list_ + L".damaged", spare})
        ASSERT_TRUE(CreateDirectoryW(taken.c_str(), nullptr));
    ZPGameModel model(folder_);
    // The list holds one readable game, which would make load succeed if the copy could be made.
    // Without the copy, load fails.
    EXPECT_FALSE(model.load());
    model.addGame(makeGame(L"p.new", 0));
    // The new game stays in memory while saving is refused, and the damaged list keeps its bytes.
    EXPECT_FALSE(model.save());
    EXPECT_EQ(damaged, test::readFile(list_));

    for (const std::wstring& taken : {list_ + L".damaged", spare})
        ASSERT_TRUE(RemoveDirectoryW(taken.c_str()));
    // With the names free again, the same model makes the copy and then writes the list, so a
    // refusal is not final.
    EXPECT_TRUE(model.save());
    EXPECT_EQ(damaged, test::readFile(list_ + L".damaged"));
    // The one record is p.new. The game in the damaged list was not taken over by the failed load
    // and survives in the copy.
    EXPECT_EQ(1u, reload().size());
}

// The installed folder lets users change the list but not create files
// beside it. Here the temporary file's name and the damaged copy's are taken
// by folders, which the system refuses as such a folder does (access denied).
TEST_F(ZPGameModelTest, AFolderThatTakesNoNewFileGetsTheListRewrittenInPlace) {
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<games>\r\n";
    const std::string a = "<game vmIndex=\"0\" gamename=\"A\" package=\"p.a\"/>\r\n";
    const std::wstring saving = folder_ + L"apk\\gamelist.xml.saving";
    ASSERT_TRUE(test::writeFile(list_, head + a + "</games>\r\n"));
    // A folder under this name blocks the temporary file and forces the save to write into the
    // existing list.
    ASSERT_TRUE(CreateDirectoryW((list_ + L".tmp").c_str(), nullptr));
    {
        ZPGameModel model(folder_);
        ASSERT_TRUE(model.load());
        // Replacing the list by a renamed file would give it another number, so an equal number
        // proves that it was written in place.
        const ULONGLONG before = fileId(list_);
        ASSERT_NE(0u, before);
        model.addGame(makeGame(L"p.new", 0));
        EXPECT_EQ(2u, reload().size());
        EXPECT_EQ(before, fileId(list_)) << "the same file, rewritten";
        EXPECT_FALSE(exists(saving)) << "the copy goes once the list is whole";

        // A list that cannot be written (here: open elsewhere, shared for
        // reading only) keeps the whole copy.
        HANDLE held = CreateFileW(list_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, held);
        model.addGame(makeGame(L"p.third", 0));
        EXPECT_FALSE(model.save());
        CloseHandle(held);
    }
    // A list left half written is recovered from the copy.
    const std::string whole = test::readFile(saving);
    ASSERT_NE(std::string::npos, whole.find("p.third"));
    ASSERT_TRUE(test::writeFile(list_, whole.substr(0, whole.size() / 2)));
    // The three games are p.a, p.new and p.third. The last one never reached the list itself, so
    // it can come from the copy alone. As nothing was lost, no damaged copy is made.
    EXPECT_EQ(3u, reload().size());
    EXPECT_FALSE(exists(list_ + L".damaged"));

    // A damaged list without a copy is kept in the spare folder.
    ASSERT_TRUE(DeleteFileW(saving.c_str()));
    ASSERT_TRUE(CreateDirectoryW((list_ + L".damaged").c_str(), nullptr));
    ASSERT_TRUE(test::writeFile(list_, head + a));
    EXPECT_EQ(1u, reload().size());
    EXPECT_EQ(head + a, test::readFile(folder_ + L"apk\\gamelist.xml.damaged"));
    RemoveDirectoryW((list_ + L".damaged").c_str());
    RemoveDirectoryW((list_ + L".tmp").c_str());
}

}  // namespace
