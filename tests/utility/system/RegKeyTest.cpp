/*
 * Exercises RegKey against the real registry, below a key named after the process id. Some tests
 * write through RegKey and check with the Win32 functions, others store a value with Win32 and
 * read it through RegKey, so a mistake made alike in its reading and writing would still show.
 * Results are 0 for success, a Win32 error code for a failed call and -1 when no key is open.
 * LogWatch collects the messages logged meanwhile, whose number and order are part of what is
 * checked.
 */
#include <gtest/gtest.h>

#include "tests/support/LogWatch.h"
#include "utility/system/RegKey.h"

using utility::RegKey;

namespace {

// A key of its own below HKEY_CURRENT_USER, removed afterwards.
class RegKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = "Software\\zptest\\regkey" + std::to_string(GetCurrentProcessId());
        path_ = base_ + "\\app";
    }
    void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\zptest"); }

    std::string base_;
    std::string path_;
};

// Covers both overloads of reading and writing. The outputs start with recognisable values, "kept"
// and 7, so that any write to them on failure would show.
TEST_F(RegKeyTest, EveryValueOperationAnswersMinusOneWithoutAKey) {
    RegKey key;
    std::string text = "kept";
    DWORD number = 7;
    test::LogWatch log;
    EXPECT_EQ(-1, key.RegRead("v", text));
    EXPECT_EQ(-1, key.RegRead("v", number));
    // Checked before the writes, so it speaks for the two reads alone: without a key they fail
    // silently.
    EXPECT_TRUE(log.messages().empty());
    EXPECT_EQ(-1, key.RegWrite("v", std::string("x")));
    EXPECT_EQ(-1, key.RegWrite("v", DWORD(1)));
    EXPECT_EQ(-1, key.RegRemove("x"));
    EXPECT_EQ("kept", text);
    EXPECT_EQ(7u, number);

    // A failed open leaves no key open either.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, key.RegRegOpen(HKEY_CURRENT_USER, path_, KEY_READ));
    EXPECT_EQ(-1, key.RegRead("v", text));
}

TEST_F(RegKeyTest, WritesAndReadsStringsAndNumbers) {
    {
        RegKey key;
        test::LogWatch log;
        ASSERT_EQ(0, key.RegCreate(HKEY_CURRENT_USER, path_));
        EXPECT_EQ(0, key.RegWrite("name", std::string("C:\\Program Files\\zp")));
        EXPECT_EQ(0, key.RegWrite("empty", std::string()));
        EXPECT_EQ(0, key.RegWrite("count", DWORD(0x12345678)));
        std::vector<std::wstring> lines = log.messages();
        // One message for the create and one for each of the three writes, logged on success too.
        // Index 3 is therefore the number.
        ASSERT_EQ(4u, lines.size());
        // A find result of 0 means the message starts with this text; the error number after it is
        // left open.
        EXPECT_EQ(0u, lines[0].find(L"create reg  lastError = "));
        EXPECT_EQ(0u, lines[1].find(L"write reg 1 lastError = "));
        EXPECT_EQ(0u, lines[3].find(L"write reg 2 lastError = "));
    }
    // Written as REG_SZ with its terminating zero.
    char raw[64] = {};
    DWORD size = sizeof(raw);
    DWORD type = 0;
    // Reads the value past RegKey to see what was really stored, whatever type it has.
    ASSERT_EQ(ERROR_SUCCESS, RegGetValueA(HKEY_CURRENT_USER, path_.c_str(), "name", RRF_RT_ANY, &type, raw, &size));
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
    // The path has 19 characters, and the stored size counts the terminating zero.
    EXPECT_EQ(20u, size);

    RegKey key;
    test::LogWatch log;
    ASSERT_EQ(0, key.RegRegOpen(HKEY_CURRENT_USER, path_, KEY_READ));
    std::string text;
    DWORD number = 0;
    EXPECT_EQ(0, key.RegRead("name", text));
    EXPECT_EQ("C:\\Program Files\\zp", text);
    EXPECT_EQ(0, key.RegRead("empty", text));
    EXPECT_EQ("", text);
    EXPECT_EQ(0, key.RegRead("count", number));
    EXPECT_EQ(0x12345678u, number);

    // A missing value must leave the caller's variable as it was, so a default set beforehand
    // survives the failed read.
    text = "kept";
    number = 7;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, key.RegRead("missing", text));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, key.RegRead("missing", number));
    EXPECT_EQ("kept", text);
    EXPECT_EQ(7u, number);

    std::vector<std::wstring> lines = log.messages();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(0u, lines[0].find(L"open reg lastError = "));
    EXPECT_EQ(0u, lines[1].find(L"read reg lastError = "));
    EXPECT_EQ(0u, lines[3].find(L"query reg  lastError = "));
}

// The value has 1024 bytes and no zero at its end, so the reader has to take the length from the
// reported size; searching for a terminator would run past the data.
TEST_F(RegKeyTest, ReadsAStringStoredWithoutItsZeroUpToItsSize) {
    std::string full(1024, 'a');
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueA(HKEY_CURRENT_USER, path_.c_str(), "full", REG_BINARY, full.data(),
                                             static_cast<DWORD>(full.size())));
    RegKey key;
    ASSERT_EQ(0, key.RegRegOpen(HKEY_CURRENT_USER, path_, KEY_READ));
    std::string text;
    EXPECT_EQ(0, key.RegRead("full", text));
    EXPECT_EQ(full, text);
}

// A path with letters of no ANSI code page, and one stored without its zero
// that fills the whole buffer.
TEST_F(RegKeyTest, TheWideReadKeepsEveryLetterOfAPath) {
    const std::wstring folder = L"C:\\Program Files (x86)\\\x6F84\x67AB \x52A9\x624B\\";  // 澄枫 助手
    // Widening char by char is enough because path_ holds plain ASCII.
    const std::wstring wide(path_.begin(), path_.end());
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, wide.c_str(), L"InstallDir", REG_SZ, folder.c_str(),
                                             static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t))));
    // 1023 characters are 2046 bytes, stored as binary so that nothing marks the end of the text.
    const std::wstring full(1023, L'\x6F84');
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, wide.c_str(), L"full", REG_BINARY, full.data(),
                                             static_cast<DWORD>(full.size() * sizeof(wchar_t))));
    RegKey key;
    ASSERT_EQ(0, key.RegRegOpen(HKEY_CURRENT_USER, path_, KEY_READ));
    std::wstring text = L"kept";
    // The wide name and wide output pick the overload under test; the key itself was opened with a
    // narrow path.
    EXPECT_EQ(0, key.RegRead(L"InstallDir", text));
    EXPECT_EQ(folder, text);
    EXPECT_EQ(0, key.RegRead(L"full", text));
    EXPECT_EQ(full, text);
    text = L"kept";
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, key.RegRead(L"missing", text));
    EXPECT_EQ(L"kept", text);
}

TEST_F(RegKeyTest, RemoveDeletesTheSubKeyWithEverythingBelowIt) {
    RegKey child;
    ASSERT_EQ(0, child.RegCreate(HKEY_CURRENT_USER, path_ + "\\deeper"));
    ASSERT_EQ(0, child.RegWrite("v", DWORD(1)));
    // Lets go of the sub-key before it is deleted through its parent below.
    child.RegRegClose();

    RegKey key;
    // RegRemove takes a name relative to the open key, so the parent is opened and not the key to
    // be deleted.
    ASSERT_EQ(0, key.RegRegOpen(HKEY_CURRENT_USER, base_, KEY_ALL_ACCESS));
    // In the registry functions an empty sub-key name can stand for the open key itself, so it
    // must be refused and base_ must survive.
    EXPECT_EQ(ERROR_INVALID_PARAMETER, key.RegRemove(""));
    EXPECT_EQ(0, key.RegRemove("app"));
    RegKey gone;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, gone.RegRegOpen(HKEY_CURRENT_USER, path_, KEY_READ));
    // The same object can be opened again after a failed open.
    EXPECT_EQ(0, gone.RegRegOpen(HKEY_CURRENT_USER, base_, KEY_READ)) << "only the sub-key goes";
}

}  // namespace
