/*
 * Checks the file logger by running zptest_logwriter.exe as a child process and reading the bytes
 * it leaves behind once it has ended. Each file test hands the child a path in a fresh folder plus
 * a short command, waits for exit code 0, then splits the UTF-16 file into lines and compares the
 * message part. Because a child process is one run of the logger, starting it twice exercises what
 * happens between runs. The sink test is the exception: it calls the logger inside the test
 * process and looks at no file.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TestSupport.h"
#include "utility/log/logger.h"

namespace {

const std::string kBom("\xFF\xFE", 2);
// Three CR LF pairs in UTF-16 little-endian, 3 x 2 x 2 = 12 bytes. The length must be given, since
// the text holds zero bytes and would otherwise end after the first "\r".
const std::string kSeparator("\r\0\n\0\r\0\n\0\r\0\n\0", 12);

class LoggerTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // Neither "sub" nor "deeper" exists yet, so a test that needs a file there before the
        // first run has to make both folders itself.
        path_ = dir_ + L"\\sub\\deeper\\test.log";
    }

    // Runs the log writer to its end and returns what the wait reports, with a limit of 60
    // seconds. A result of -2 means it could not be started, so comparing with 0 covers both kinds
    // of failure.
    int writer(const std::wstring& args) {
        test::Child child;
        std::wstring cmd = L"\"" + test::binDir() + L"zptest_logwriter.exe\" \"" + path_ + L"\" " + args;
        if (!test::startChild(cmd, child))
            return -2;
        return child.wait(60000);
    }

    // The file's lines as UTF-16 text, after the byte-order mark.
    std::vector<std::wstring> lines(const std::string& bytes) {
        // Needs at least the two mark bytes: the size is unsigned, so a shorter input would wrap
        // round to a huge length.
        std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
        std::vector<std::wstring> out;
        size_t pos = 0;
        for (size_t end; (end = text.find(L"\r\n", pos)) != std::wstring::npos; pos = end + 2)
            out.push_back(text.substr(pos, end - pos));
        // Holds only if the last line is closed by a break. For "a\r\nb\r\n" pos goes 0, 3, 6 and
        // ends at the size, 6; without the last break it would stay at 3.
        EXPECT_EQ(text.size(), pos) << "text after the last line break";
        return out;
    }

    // Returns what follows the third tab, so tabs inside the message survive. An empty line comes
    // back empty: find gives npos, and npos + 1 wraps to 0.
    static std::wstring messageOf(const std::wstring& line) {
        size_t tab = 0;
        for (int i = 0; i < 3; ++i)
            tab = line.find(L'\t', tab) + 1;
        return line.substr(tab);
    }

    std::wstring path_;
};

TEST_F(LoggerTest, FirstRunCreatesTheFolderChainAndWritesExactLines) {
    ASSERT_EQ(0, writer(L"edge"));
    std::string bytes = test::readFile(path_);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(kBom, bytes.substr(0, 2));
    // Looks at the low byte of the first character, which would be CR if the separator had been
    // written to a new file.
    EXPECT_NE(L'\r', static_cast<wchar_t>(bytes[2])) << "no blank lines before the first line";

    std::vector<std::wstring> all = lines(bytes);
    ASSERT_EQ(3u, all.size());

    // Time with milliseconds, a number of four or more digits, then a level padded with spaces to
    // seven characters inside the brackets, each field closed by a tab.
    std::wregex prefix(L"^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}\t\\d{4,}\t(\\[[A-Za-z ]{7}\\])\t");
    std::wsmatch m;
    ASSERT_TRUE(std::regex_search(all[0], m, prefix)) << all[0];
    EXPECT_EQ(L"[Perf   ]", m[1].str());
    EXPECT_EQ(L"wide text 中文 and 42", messageOf(all[0]));

    ASSERT_TRUE(std::regex_search(all[1], m, prefix));
    EXPECT_EQ(L"[Error  ]", m[1].str());
    EXPECT_EQ(L"failure", messageOf(all[1]));

    EXPECT_EQ(std::wstring(2046, L'x'), messageOf(all[2]));
}

TEST_F(LoggerTest, SecondRunAppendsAfterThreeEmptyLines) {
    ASSERT_EQ(0, writer(L"count 2 first"));
    std::string firstRun = test::readFile(path_);
    ASSERT_EQ(0, writer(L"count 1 second"));
    std::string bytes = test::readFile(path_);

    ASSERT_EQ(firstRun, bytes.substr(0, firstRun.size()));
    EXPECT_EQ(kSeparator, bytes.substr(firstRun.size(), 12));
    std::vector<std::wstring> all = lines(bytes);
    // Two lines of the first run, three empty ones from the separator and one new line make six,
    // so the new one has index 5.
    ASSERT_EQ(6u, all.size());
    EXPECT_EQ(L"second line 0", messageOf(all[5]));
    // The search starts at byte 2 to step over the mark that belongs at the front.
    EXPECT_EQ(std::string::npos, bytes.find(kBom, 2)) << "one byte-order mark only";
}

TEST_F(LoggerTest, ExistingFileSizeRules) {
    struct Case {
        size_t size;
        // True when the new run must start the file afresh. The last two cases sit on either side
        // of the limit: 2097151 bytes are kept, 2097152 (2 MiB) are not.
        bool emptied;
    } cases[] = {{0, true}, {2097151, false}, {2097152, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // From the second round on both folders exist and these calls simply fail, so their
        // results say nothing.
        CreateDirectoryW((dir_ + L"\\sub").c_str(), nullptr);
        CreateDirectoryW((dir_ + L"\\sub\\deeper").c_str(), nullptr);
        std::string old = c.size ? kBom + std::string(c.size - 2, 'a') : std::string();
        ASSERT_TRUE(test::writeFile(path_, old));
        ASSERT_EQ(0, writer(L"count 1 new"));
        std::string bytes = test::readFile(path_);
        if (c.emptied) {
            EXPECT_EQ(kBom, bytes.substr(0, 2));
            EXPECT_EQ(1u, lines(bytes).size());
        } else {
            // Compared as bytes and not through lines(): the old size is odd, so everything
            // appended after it is off the two-byte grid and would not decode.
            EXPECT_EQ(old, bytes.substr(0, old.size()));
            EXPECT_EQ(kSeparator, bytes.substr(old.size(), 12));
        }
    }
}

TEST_F(LoggerTest, ARunThatNeverLogsLeavesTheFileAlone) {
    CreateDirectoryW((dir_ + L"\\sub").c_str(), nullptr);
    CreateDirectoryW((dir_ + L"\\sub\\deeper").c_str(), nullptr);
    std::string old = kBom + std::string("l\0i\0n\0e\0\r\0\n\0", 12);
    ASSERT_TRUE(test::writeFile(path_, old));
    ASSERT_EQ(0, writer(L"none"));
    // Equality of the whole file also rules out a separator written merely because the logger was
    // started.
    EXPECT_EQ(old, test::readFile(path_));
}

// The writer ends after a quiet spell (no thread for an idle log) and the
// next line starts it again.
TEST_F(LoggerTest, AQuietLogKeepsNoWriterAndTheNextLineStartsOne) {
    ASSERT_EQ(0, writer(L"quiet"));
    std::vector<std::wstring> all = lines(test::readFile(path_));
    // Exactly two lines also means that restarting the writer within one run adds no separator,
    // which would have made five.
    ASSERT_EQ(2u, all.size());
    EXPECT_EQ(L"first", messageOf(all[0]));
    EXPECT_EQ(L"second", messageOf(all[1]));
}

TEST_F(LoggerTest, ConcurrentThreadsWriteWholeLinesAndNothingIsLostAtExit) {
    ASSERT_EQ(0, writer(L"threads 8 500"));
    std::vector<std::wstring> all = lines(test::readFile(path_));
    ASSERT_EQ(4000u, all.size());
    std::wregex whole(L"^.*\t\\[Perf   \\]\tthread (\\d) line (\\d+) payload abcdefghijklmnopqrstuvwxyz0123456789$");
    // The line number expected next from each of the 8 threads. Lines of different threads may mix
    // freely, but each thread must count up from 0.
    std::vector<int> next(8, 0);
    for (const std::wstring& line : all) {
        std::wsmatch m;
        ASSERT_TRUE(std::regex_match(line, m, whole)) << line;
        int t = std::stoi(m[1].str());
        EXPECT_EQ(next[t], std::stoi(m[2].str())) << "lines of one thread stay in order";
        // Continues from the number actually seen, so one gap is reported once and not again for
        // every later line.
        next[t] = std::stoi(m[2].str()) + 1;
    }
}

// A program with a log of its own (the uninstaller) takes the formatted
// lines through the sink.
TEST(LoggerSink, TakesEachFormattedLineWithItsLevel) {
    // Static storage lets the lambda reach it without a capture.
    static std::vector<std::pair<int, std::wstring>> taken;
    utility::logger::setSink([](int level, const wchar_t* line) { taken.emplace_back(level, line); });
    utility::logger::doLog(utility::logger::kError, L"copy %s failed, error %d", L"a.txt", 5);
    utility::logger::doLog(utility::logger::kPerf, L"done");
    // Takes the sink out again before the last call, so "after" must be missing from the expected
    // list.
    utility::logger::setSink(nullptr);
    utility::logger::doLog(utility::logger::kPerf, L"after");
    const std::vector<std::pair<int, std::wstring>> expected = {
        {utility::logger::kError, L"copy a.txt failed, error 5"}, {utility::logger::kPerf, L"done"}};
    EXPECT_EQ(expected, taken);
}

TEST_F(LoggerTest, TwoProcessesAppendingToOneLogKeepEachOthersLines) {
    test::Child a, b;
    std::wstring exe = L"\"" + test::binDir() + L"zptest_logwriter.exe\" \"" + path_ + L"\" ";
    // The seed run creates the file first, so both writers start on an existing log and neither
    // has to set it up.
    ASSERT_EQ(0, writer(L"count 1 seed"));
    ASSERT_TRUE(test::startChild(exe + L"count 2000 alpha", a));
    ASSERT_TRUE(test::startChild(exe + L"count 2000 beta", b));
    ASSERT_EQ(0, a.wait(60000));
    ASSERT_EQ(0, b.wait(60000));

    int alpha = 0, beta = 0;
    for (const std::wstring& line : lines(test::readFile(path_))) {
        // The runs put separators between them, and messageOf has nothing to take from an empty
        // line.
        if (line.empty())
            continue;
        std::wstring msg = messageOf(line);
        if (msg.rfind(L"alpha line ", 0) == 0)
            ++alpha;
        else if (msg.rfind(L"beta line ", 0) == 0)
            ++beta;
        else
            EXPECT_EQ(L"seed line 0", msg);
    }
    EXPECT_EQ(2000, alpha);
    EXPECT_EQ(2000, beta);
}

}  // namespace
