/*
 * Points the log at a file in a temporary folder, writes through it and checks the raw bytes read
 * back. setPath comes before log each time, since it selects the file the lines go to.
 */
#include "uninstaller/UninstallLog.h"

#include <gtest/gtest.h>

#include <regex>

#include "tests/support/TestSupport.h"

namespace {

// Reads each pair of bytes as one UTF-16 unit; an odd byte at the end is dropped.
std::wstring text(const std::string& bytes) {
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

}  // namespace

TEST(UninstallLog, WritesStampedUtf16LinesAfterAByteOrderMark) {
    // The test does not create "sub", so the log has to make the folder itself.
    const std::wstring path = test::makeTempDir(L"log") + L"\\sub\\zpassistantuninst.log";
    uninstlog::setPath(path);
    uninstlog::log(L"uninst, method = %d.", 2);
    uninstlog::log(L"path = %s", L"C:\\\x6F84\x67AB");
    const std::string bytes = test::readFile(path);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ('\xFF', bytes[0]);
    EXPECT_EQ('\xFE', bytes[1]);
    const std::wstring lines = text(bytes.substr(2));
    const std::wregex shape(
        L"\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\] uninst, method = 2\\.\\r\\n"
        L"\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\] path = C:\\\\\x6F84\x67AB\\r\\n");
    EXPECT_TRUE(std::regex_match(lines, shape)) << lines;
}

TEST(UninstallLog, KeepsAFileUpToOneMebibyteAndEmptiesABiggerOne) {
    const std::wstring dir = test::makeTempDir(L"logsize");
    struct Case {
        size_t size;
        bool kept;
    } cases[] = {{uninstlog::kKeepLimit, true}, {uninstlog::kKeepLimit + 1, false}, {0, false}};
    for (const Case& c : cases) {
        const std::wstring path = dir + L"\\" + std::to_wstring(c.size) + L".log";
        ASSERT_TRUE(test::writeFile(path, std::string(c.size, 'x')));
        uninstlog::setPath(path);
        uninstlog::log(L"next run");
        const std::string bytes = test::readFile(path);
        if (c.kept) {
            EXPECT_EQ(std::string(c.size, 'x'), bytes.substr(0, c.size)) << c.size;
            EXPECT_GT(bytes.size(), c.size);
        } else {
            ASSERT_GE(bytes.size(), 2u) << c.size;
            EXPECT_EQ("\xFF\xFE", bytes.substr(0, 2)) << c.size;
            EXPECT_NE(std::wstring::npos, text(bytes.substr(2)).find(L"] next run\r\n")) << c.size;
            // One line is 32 characters, so with the mark the file has 2 + 64 = 66 bytes; a second
            // line would exceed 100.
            EXPECT_LT(bytes.size(), 100u) << c.size;
        }
    }
}
