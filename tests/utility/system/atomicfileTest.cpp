#include <gtest/gtest.h>

#include <windows.h>

#include <thread>

#include "tests/support/TestSupport.h"
#include "utility/system/ScopedWin.h"
#include "utility/system/atomicfile.h"

using utility::atomicfile;

namespace {

class AtomicFileTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        path_ = dir_ + L"\\data.xml";
    }

    bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

    std::wstring path_;
};

TEST_F(AtomicFileTest, ReplacesTheWholeFileAndLeavesNoTemporary) {
    ASSERT_TRUE(test::writeFile(path_, std::string(100000, 'o')));
    // A temporary left behind by a crash is simply written over.
    ASSERT_TRUE(test::writeFile(path_ + L".tmp", "stale"));
    ASSERT_TRUE(atomicfile::write(path_, "new"));
    EXPECT_EQ("new", test::readFile(path_));
    EXPECT_FALSE(exists(path_ + L".tmp"));

    ASSERT_TRUE(atomicfile::write(dir_ + L"\\fresh.xml", ""));
    EXPECT_TRUE(exists(dir_ + L"\\fresh.xml"));
}

TEST_F(AtomicFileTest, PiecesReachTheFileOnlyOnCommit) {
    ASSERT_TRUE(test::writeFile(path_, "old"));
    {
        atomicfile file(path_);
        ASSERT_TRUE(file.append("ne"));
        ASSERT_TRUE(file.append("w"));
        EXPECT_EQ("old", test::readFile(path_));
    }
    // Dropped without a commit: the file stays, the temporary goes.
    EXPECT_EQ("old", test::readFile(path_));
    EXPECT_FALSE(exists(path_ + L".tmp"));

    atomicfile file(path_);
    ASSERT_TRUE(file.append("ne"));
    ASSERT_TRUE(file.append(""));
    ASSERT_TRUE(file.append("w"));
    ASSERT_TRUE(file.commit());
    EXPECT_EQ("new", test::readFile(path_));
    EXPECT_FALSE(exists(path_ + L".tmp"));
}

TEST_F(AtomicFileTest, AFailedReplaceKeepsTheOldFile) {
    ASSERT_TRUE(test::writeFile(path_, "old"));
    {
        // Another program holds the file open without sharing deletion, so it
        // cannot be replaced.
        utility::ScopedHandle holder(CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                 OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(holder);
        EXPECT_FALSE(atomicfile::write(path_, "new"));
    }
    EXPECT_EQ("old", test::readFile(path_));
    EXPECT_FALSE(exists(path_ + L".tmp"));

    EXPECT_FALSE(atomicfile::write(dir_ + L"\\missing\\data.xml", "new"));
    EXPECT_FALSE(exists(dir_ + L"\\missing"));
}

// A reader that has the file open for a moment, as a scanner or another
// program reading it does, only delays the save.
TEST_F(AtomicFileTest, AReaderThatLetsGoSoonOnlyDelaysTheReplace) {
    ASSERT_TRUE(test::writeFile(path_, "old"));
    utility::ScopedHandle reader(CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                             nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(reader);
    std::thread letGo([&reader] {
        Sleep(150);
        reader.reset();
    });
    const bool written = atomicfile::write(path_, "new");
    letGo.join();
    EXPECT_TRUE(written);
    EXPECT_EQ("new", test::readFile(path_));
    EXPECT_FALSE(exists(path_ + L".tmp"));
}

}  // namespace
