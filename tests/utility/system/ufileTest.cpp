#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/LogWatch.h"
#include "tests/support/TestSupport.h"
#include "utility/system/ufile.h"

using utility::ufile;

namespace {

bool exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

TEST(ufile, ParentDir) {
    struct Case {
        const wchar_t* path;
        const wchar_t* parent;
    } cases[] = {
        {L"C:\\a\\b.exe", L"C:\\a\\"},  {L"C:\\a\\b\\", L"C:\\a\\"}, {L"C:/a/b", L"C:/a/"},
        {L"b.exe", L""},                {L"", L""},                  {L"C:\\", L""},
        {L"C:/x\\y/z", L"C:/x\\"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.parent, ufile::parentDir(c.path)) << testing::PrintToString(std::wstring(c.path));
}

typedef test::TempDirTest ufileDirTest;

TEST_F(ufileDirTest, MakeDirCreatesEveryMissingLevelAndAcceptsAnExistingFolder) {
    std::wstring deep = dir_ + L"\\a\\b\\c";
    test::LogWatch log;
    EXPECT_TRUE(ufile::makeDir(deep));
    EXPECT_TRUE(exists(deep));
    EXPECT_TRUE(ufile::makeDir(deep));
    EXPECT_TRUE(ufile::makeDir(dir_ + L"\\a\\"));
    EXPECT_TRUE(log.messages().empty());
}

TEST_F(ufileDirTest, RemoveDirDeletesTheWholeTree) {
    std::wstring root = dir_ + L"\\root";
    ASSERT_TRUE(ufile::makeDir(root + L"\\sub\\deeper"));
    ASSERT_TRUE(test::writeFile(root + L"\\a.txt", "a"));
    ASSERT_TRUE(test::writeFile(root + L"\\sub\\deeper\\b.txt", "b"));
    ASSERT_TRUE(SetFileAttributesW((root + L"\\a.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(ufile::removeDir(root));
    EXPECT_FALSE(exists(root));
}

TEST_F(ufileDirTest, RemoveDirOfAMissingFolderFails) {
    std::wstring missing = dir_ + L"\\missing";
    test::LogWatch log;
    EXPECT_FALSE(ufile::removeDir(missing));
    EXPECT_TRUE(log.has(L"path (=" + missing + L") not exist, delete dir failed!"));
}

TEST_F(ufileDirTest, RemoveDirRefusesAFileAndAPattern) {
    std::wstring file = dir_ + L"\\file.txt";
    ASSERT_TRUE(test::writeFile(file, "f"));
    ASSERT_TRUE(ufile::makeDir(dir_ + L"\\folder"));
    for (const std::wstring& path : {file + L"\\", dir_ + L"\\fol*", dir_ + L"\\folde?"})
        EXPECT_FALSE(ufile::removeDir(path)) << testing::PrintToString(path);
    EXPECT_EQ("f", test::readFile(file));
    EXPECT_TRUE(exists(dir_ + L"\\folder"));
}

TEST_F(ufileDirTest, RemoveDirAcceptsATrailingSeparatorAndARelativePath) {
    ASSERT_TRUE(ufile::makeDir(dir_ + L"\\a\\b"));
    EXPECT_TRUE(ufile::removeDir(dir_ + L"\\a\\"));
    EXPECT_FALSE(exists(dir_ + L"\\a"));

    ASSERT_TRUE(ufile::makeDir(dir_ + L"\\rel\\sub"));
    wchar_t before[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, before);
    ASSERT_TRUE(SetCurrentDirectoryW(dir_.c_str()));
    EXPECT_TRUE(ufile::removeDir(L"rel"));
    SetCurrentDirectoryW(before);
    EXPECT_FALSE(exists(dir_ + L"\\rel"));
}

// The folder comes from the fixture "links" (make-links.sh), which makes real
// symbolic links on the Linux side: a folder link, a link to an empty folder,
// a file link and a folder link one level down, beside plain entries.
TEST(ufileLinks, RemoveDirNeverFollowsALink) {
    const wchar_t* base = _wgetenv(L"ZP_LINK_FIXTURE");
    ASSERT_NE(nullptr, base) << "ZP_LINK_FIXTURE is not set: run through ctest";
    std::wstring dir = base;
    std::replace(dir.begin(), dir.end(), L'/', L'\\');
    const std::wstring root = dir + L"\\root";
    const std::wstring links[] = {root + L"\\folderlink", root + L"\\emptylink", root + L"\\filelink",
                                  root + L"\\sub\\deeplink"};

    // The set-up made links that this system presents as links: folder links
    // carry the reparse-point mark and each link shows what it points to.
    // (Wine does not mark a link to a file; it opens as the file itself.)
    for (const std::wstring& link : {links[0], links[1], links[3]}) {
        DWORD attributes = GetFileAttributesW(link.c_str());
        ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes) << testing::PrintToString(link);
        ASSERT_TRUE(attributes & FILE_ATTRIBUTE_REPARSE_POINT) << testing::PrintToString(link);
    }
    ASSERT_EQ("keep", test::readFile(links[0] + L"\\keep.txt"));
    ASSERT_EQ("deep", test::readFile(links[3] + L"\\sub\\deep.txt"));
    ASSERT_EQ("precious file", test::readFile(links[2]));

    test::LogWatch log;
    bool removed = ufile::removeDir(root);

    // Nothing a link points to is touched.
    EXPECT_EQ("keep", test::readFile(dir + L"\\precious\\keep.txt"));
    EXPECT_EQ("deep", test::readFile(dir + L"\\precious\\sub\\deep.txt"));
    EXPECT_EQ("precious file", test::readFile(dir + L"\\precious.txt"));
    EXPECT_TRUE(exists(dir + L"\\empty"));
    // Everything else goes.
    EXPECT_FALSE(exists(root + L"\\plain.txt"));
    EXPECT_FALSE(exists(root + L"\\sub\\inner.txt"));
    // The answer is honest: true only when the folder, links included, is gone.
    EXPECT_EQ(removed, !exists(root));
    // Wine opens a link as what it points to whatever the flags say, so the
    // link cannot be removed without touching its target there: it stays, and
    // the log names it. Windows removes the link itself.
    for (const std::wstring& link : links) {
        if (exists(link)) {
            EXPECT_TRUE(log.hasPrefix(link + L" resolves to ")) << testing::PrintToString(link);
        }
    }
}

}  // namespace
