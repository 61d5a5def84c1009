/*
 * Runs the built zpunzip.exe as a child process and judges it by its exit code and by what it
 * leaves on disk. Each test works in a temp folder of its own, with -d at or below it, and removes
 * it at the end. Whole trees are compared as sets, so an unexpected file or folder fails a test
 * just as a lacking one does.
 */
#include <gtest/gtest.h>

#include <set>

#include "tests/support/TestSupport.h"
#include "tests/tools/ZipBuilder.h"

namespace {

// File names are appended without a separator, so the macro has to end in one.
const std::wstring kFixtures = ZP_FIXTURE_DIR;

// The arguments go onto the command line unchanged, so callers quote their paths. A child that
// cannot be started gives -100, a code no test expects.
int runUnzip(const std::wstring& arguments) {
    test::Child child;
    if (!test::startChild(L"\"" + test::binDir() + L"zpunzip.exe\" " + arguments, child))
        return -100;
    return child.wait(30000);
}

// Folders are listed as well as files, each by its path from the first dir; prefix carries that
// path down the recursion. A file a\b.txt gives the two names a and a\b.txt. A folder that cannot
// be searched gives an empty set.
std::set<std::wstring> listTree(const std::wstring& dir, const std::wstring& prefix = L"") {
    std::set<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        std::wstring name = data.cFileName;
        // Descending into these two would never end.
        if (name == L"." || name == L"..")
            continue;
        names.insert(prefix + name);
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            std::set<std::wstring> inner = listTree(dir + L"\\" + name, prefix + name + L"\\");
            names.insert(inner.begin(), inner.end());
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

// The command line the assistant uses to take an icon out of an APK.
TEST(Zpunzip, ExtractsTheIconOfARealApk) {
    std::wstring dir = test::makeTempDir(L"unzip_icon");
    // The space makes the quoting count, and the folder does not exist yet: zpunzip has to create
    // it.
    std::wstring cache = dir + L"\\image cache";
    int code = runUnzip(L"-q -o \"" + kFixtures + L"apk/io.appium.settings.apk\" "
                        L"res/drawable-hdpi-v4/ic_launcher.png -d \"" + cache + L"\"");
    EXPECT_EQ(code, 0);
    std::string icon = test::readFile(cache + L"\\res\\drawable-hdpi-v4\\ic_launcher.png");
    EXPECT_EQ(icon.size(), 7239u);
    EXPECT_EQ(icon.substr(0, 4), "\x89PNG");
    EXPECT_EQ(listTree(cache), (std::set<std::wstring>{L"res", L"res\\drawable-hdpi-v4",
                                                        L"res\\drawable-hdpi-v4\\ic_launcher.png"}));
    test::removeTree(dir);
}

TEST(Zpunzip, RefusesEntriesThatWouldLeaveTheTargetFolder) {
    std::wstring dir = test::makeTempDir(L"unzip_evil");
    const char* hostile[] = {
        "../escaped1.txt", "sub/../../escaped2.txt", "..\\escaped3.txt", "sub\\..\\..\\escaped4.txt",
        "C:/escaped5.txt", "C:escaped6.txt", "/escaped7.txt", "\\\\host\\share\\escaped8.txt",
        "nul.txt", "sub/CON", "com1.png", "lpt9", "trail./x.txt", "blank /x.txt", "ok.txt:stream",
        "./dot.txt", "sub//double.txt", "..",
    };
    std::vector<test::ZipBuilderEntry> entries;
    for (const char* name : hostile)
        entries.push_back({name, "bad"});
    // Last in the archive, so it is extracted only if the refusals before it do not end the run.
    entries.push_back({"good/ok.txt", "good"});
    std::wstring archive = dir + L"\\crafted.zip";
    ASSERT_TRUE(test::writeFile(archive, test::buildZip(entries)));

    EXPECT_EQ(runUnzip(L"-q -o \"" + archive + L"\" -d \"" + dir + L"\\out\""), 1);
    // Listed from the parent of the target, where ../escaped1.txt would land. That out\sub is
    // absent shows that refusing sub/CON leaves no folder behind either.
    EXPECT_EQ(listTree(dir), (std::set<std::wstring>{L"crafted.zip", L"out", L"out\\good",
                                                      L"out\\good\\ok.txt"}));
    EXPECT_EQ(test::readFile(dir + L"\\out\\good\\ok.txt"), "good");

    // Asking for a hostile entry by name is refused the same way.
    EXPECT_EQ(runUnzip(L"-q -o \"" + archive + L"\" ../escaped1.txt -d \"" + dir + L"\\out\""), 1);
    EXPECT_EQ(GetFileAttributesW((dir + L"\\escaped1.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    test::removeTree(dir);
}

TEST(Zpunzip, ReportsFailuresByExitCode) {
    std::wstring dir = test::makeTempDir(L"unzip_codes");
    std::wstring archive = dir + L"\\a.zip";
    test::ZipBuilderEntry damaged{"damaged.bin", std::string(3000, 'd'), 8, 0x800, 0x55};
    ASSERT_TRUE(test::writeFile(archive, test::buildZip({{"kept.txt", "new"}, damaged})));
    ASSERT_TRUE(test::writeFile(dir + L"\\kept.txt", "old"));
    const std::wstring quoted = L"\"" + archive + L"\"";
    const std::wstring to = L" -d \"" + dir + L"\"";

    struct Case {
        std::wstring arguments;
        int code;
    };
    // KEPT.TXT gives 1 and not the 11 of nothing.txt, so names match whatever their case.
    const Case cases[] = {
        {L"", 10},
        {L"-x " + quoted, 10},
        {quoted + L" -d", 10},
        {L"-q \"" + dir + L"\\missing.zip\"" + to, 9},
        {L"-q \"" + kFixtures + L"aapt/io.appium.settings.txt\"" + to, 9},
        {L"-qo " + quoted + L" nothing.txt" + to, 11},
        {L"-q " + quoted + L" KEPT.TXT" + to, 1},  // exists, no -o: left alone
        {L"-q -o " + quoted + L" damaged.bin" + to, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(runUnzip(c.arguments), c.code);
    }
    EXPECT_EQ(test::readFile(dir + L"\\kept.txt"), "old");
    // An entry that fails with code 2 must not leave a partial file.
    EXPECT_EQ(GetFileAttributesW((dir + L"\\damaged.bin").c_str()), INVALID_FILE_ATTRIBUTES);

    // Only the named entry is extracted, so the damaged one beside it does not spoil the exit
    // code.
    EXPECT_EQ(runUnzip(L"-q -o " + quoted + L" kept.txt" + to), 0);
    EXPECT_EQ(test::readFile(dir + L"\\kept.txt"), "new");
    test::removeTree(dir);
}

}  // namespace
