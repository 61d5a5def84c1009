/*
 * Checks the buffered file writer WFile and the reader RFile on files in a temporary folder.
 * Writes gather in memory and reach the disk on a flush, on close or when the object is destroyed;
 * the tests read the file separately to see which bytes have arrived at each point.
 */
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include "utility/system/RFile.h"
#include "utility/system/WFile.h"

namespace {

class WFileTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        path_ = dir_ + L"\\data.bin";
    }
    std::wstring path_;
};

TEST_F(WFileTest, BuffersUntilFlushedAndKeepsTheOrderAcrossTheBufferSize) {
    utility::WFile file;
    ASSERT_TRUE(file.create(path_));
    ASSERT_TRUE(file.write("head", 4));
    EXPECT_EQ("", test::readFile(path_)) << "still buffered";
    ASSERT_TRUE(file.flushBuffer());
    EXPECT_EQ("head", test::readFile(path_));

    // Ten bytes more than the buffer holds, written while "x" is still waiting in it. The waiting
    // byte must go out first, or the order in the file would be wrong.
    std::string big(utility::WFile::kBufferSize + 10, 'b');
    ASSERT_TRUE(file.write("x", 1));
    ASSERT_TRUE(file.write(big.data(), big.size()));
    ASSERT_TRUE(file.write("tail", 4));
    ASSERT_TRUE(file.close());
    EXPECT_EQ("headx" + big + "tail", test::readFile(path_));
}

TEST_F(WFileTest, OpenKeepsTheContentAndResumesAtTheEnd) {
    ASSERT_TRUE(test::writeFile(path_, "partial"));
    utility::WFile file;
    ASSERT_TRUE(file.open(path_, true));
    // Moves to the end before writing, so that the new bytes follow "partial".
    ASSERT_TRUE(file.setStartPointerEnd());
    ASSERT_TRUE(file.write("+rest", 5));
    ASSERT_TRUE(file.close());
    EXPECT_EQ("partial+rest", test::readFile(path_));

    std::wstring fresh = dir_ + L"\\fresh.bin";
    // The same object serves again after close, and opening succeeds although this file does not
    // exist yet.
    ASSERT_TRUE(file.open(fresh, true));
    ASSERT_TRUE(file.write("new", 3));
    ASSERT_TRUE(file.close());
    EXPECT_EQ("new", test::readFile(fresh));

    // Unlike open, create drops the old content, even when nothing is written afterwards.
    ASSERT_TRUE(file.create(path_));
    ASSERT_TRUE(file.close());
    EXPECT_EQ("", test::readFile(path_));
}

TEST_F(WFileTest, DestroyingWritesOutWhatIsBuffered) {
    {
        utility::WFile file;
        ASSERT_TRUE(file.create(path_));
        ASSERT_TRUE(file.write("unflushed", 9));
    }
    EXPECT_EQ("unflushed", test::readFile(path_));
}

TEST_F(WFileTest, RFileReadsInPiecesToTheEnd) {
    ASSERT_TRUE(test::writeFile(path_, "0123456789"));
    utility::RFile file;
    EXPECT_FALSE(file.open(dir_ + L"\\missing.bin"));
    ASSERT_TRUE(file.open(path_));
    char buffer[4];
    std::string read;
    // Ten bytes through a buffer of four take at least three reads. Each piece is appended with
    // its own length, as the buffer is not zero-terminated.
    for (int n; (n = file.read2(buffer, sizeof(buffer))) > 0;)
        read.append(buffer, n);
    EXPECT_EQ("0123456789", read);
    file.close();
    // Reading after close answers -1 and does not touch a file.
    EXPECT_EQ(-1, file.read2(buffer, sizeof(buffer)));
}

}  // namespace
