#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include "tests/utility/system/LogWatch.h"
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
    SetFileAttributesW((root + L"\\a.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(ufile::removeDir(root));
    EXPECT_FALSE(exists(root));
}

TEST_F(ufileDirTest, RemoveDirOfAMissingFolderFails) {
    std::wstring missing = dir_ + L"\\missing";
    test::LogWatch log;
    EXPECT_FALSE(ufile::removeDir(missing));
    EXPECT_TRUE(log.has(L"path (=" + missing + L") not exist, delete dir failed!"));
}

TEST_F(ufileDirTest, RemoveDirRemovesALinkButNotWhatItPointsTo) {
    std::wstring target = dir_ + L"\\precious";
    ASSERT_TRUE(ufile::makeDir(target));
    ASSERT_TRUE(test::writeFile(target + L"\\keep.txt", "keep"));
    std::wstring root = dir_ + L"\\root";
    ASSERT_TRUE(ufile::makeDir(root));
    if (!CreateSymbolicLinkW((root + L"\\link").c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY))
        GTEST_SKIP() << "no directory links here, error " << GetLastError();

    EXPECT_TRUE(ufile::removeDir(root));
    EXPECT_FALSE(exists(root));
    EXPECT_EQ("keep", test::readFile(target + L"\\keep.txt"));
}

}  // namespace
