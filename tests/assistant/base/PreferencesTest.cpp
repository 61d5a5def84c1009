/*
 * Checks how the preference functions read and write two INI files and the user's Run key. Tests
 * either write a file and read it through those functions, or call a setter and inspect the raw
 * file or registry value. The places are the real ones for this user and the test program's
 * folder, so the fixture empties them before and after each test. Several tests change a file
 * between two reads, which also shows that values are not kept from the first read.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "assistant/base/Preferences.h"
#include "tests/support/TestSupport.h"
#include "utility/system/ufile.h"

namespace {

const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The settings live beside the test program and in the prefix's roaming
// folder, as they do beside the assistant.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override { clean(); }
    void TearDown() override { clean(); }

    // Runs before a test as well, in case an earlier run left something behind. The results are
    // ignored, since a missing file or value is already the wanted state.
    void clean() {
        DeleteFileW(settingPath().c_str());
        DeleteFileW(channelPath().c_str());
        HKEY key;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            RegDeleteValueW(key, L"zpmarket");
            RegCloseKey(key);
        }
    }

    static std::wstring settingPath() { return test::binDir() + L"setting.ini"; }
    static std::wstring channelPath() {
        return utility::ufile::appdataDir() + L"\\Morlex\\assistant\\channel.ini";
    }
    static std::wstring rawSetting(const wchar_t* key) {
        wchar_t buffer[80] = {};
        // The default text tells a missing key from one that is present but empty.
        GetPrivateProfileStringW(L"setting", key, L"<absent>", buffer, 80, settingPath().c_str());
        return buffer;
    }
    void writeChannel(const std::string& text) {
        // The channel folder may not exist yet, and writing the file does not depend on another
        // program having made it.
        ASSERT_TRUE(utility::ufile::makeDir(utility::ufile::parentDir(channelPath())));
        ASSERT_TRUE(test::writeFile(channelPath(), text));
    }
};

TEST_F(PreferencesTest, WithoutFilesTheDefaultsApply) {
    EXPECT_FALSE(preferences::startWithPc());
    EXPECT_EQ(preferences::ExitAsk, preferences::exitMode());
    EXPECT_EQ(L"100", preferences::channelOpenId());
    EXPECT_EQ(L"230", preferences::playerOpenId());
}

// Reading follows atoi: leading blanks and a sign are accepted and the first other character ends
// the number, so " +1" and "1x" give 1 and "true" gives 0. Only exactly 1 turns start on: "7"
// gives exit mode 7 but start false.
TEST_F(PreferencesTest, ValuesReadAsCRuntimeNumbers) {
    struct Case {
        const char* text;
        bool start;
        int exit;
    } cases[] = {
        {"1", true, 1},     {"01", true, 1},   {" +1", true, 1}, {"1x", true, 1},
        {"true", false, 0}, {"x", false, 0},   {"7", false, 7},  {"", false, 0},
        {"-1", false, -1},  {"2", false, 2},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(test::writeFile(settingPath(), std::string("[setting]\r\nstart=") + c.text + "\r\nexit=" +
                                                       c.text + "\r\n"));
        EXPECT_EQ(c.start, preferences::startWithPc()) << c.text;
        EXPECT_EQ(c.exit, preferences::exitMode()) << c.text;
    }
}

TEST_F(PreferencesTest, WritesChoicesAsDecimalText) {
    preferences::setStartWithPc(true);
    preferences::setExitMode(preferences::ExitProgram);
    // Read past the preference functions, so a setter and getter that agreed on some other format
    // would still fail.
    EXPECT_EQ(L"1", rawSetting(L"start"));
    EXPECT_EQ(L"1", rawSetting(L"exit"));
    EXPECT_TRUE(preferences::startWithPc());
    EXPECT_EQ(preferences::ExitProgram, preferences::exitMode());

    preferences::setStartWithPc(false);
    preferences::setExitMode(preferences::ExitToTray);
    EXPECT_EQ(L"0", rawSetting(L"start"));
    EXPECT_EQ(L"0", rawSetting(L"exit"));
    EXPECT_FALSE(preferences::startWithPc());
    EXPECT_EQ(preferences::ExitToTray, preferences::exitMode());
}

TEST_F(PreferencesTest, AutoRunStoresTheQuotedProgramPathAndRemovesIt) {
    preferences::setAutoRun(true);
    wchar_t data[MAX_PATH + 8] = {};
    DWORD type = 0;
    DWORD size = sizeof(data);
    // Any type is accepted here so that the stored type can be compared below instead of being
    // filtered by the call.
    ASSERT_EQ(ERROR_SUCCESS, RegGetValueW(HKEY_CURRENT_USER, kRunKey, L"zpmarket", RRF_RT_ANY, &type, data, &size));
    // The quotes keep a folder name with blanks from splitting the command when Windows runs it.
    std::wstring expected = L"\"" + test::binDir() + L"zpmarket.exe\"";
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
    EXPECT_EQ(expected, data);
    // The registry counts bytes and includes the terminator, so the size shows that the string was
    // stored with it.
    EXPECT_EQ((expected.size() + 1) * sizeof(wchar_t), size);

    preferences::setAutoRun(true);  // overwriting is fine
    preferences::setAutoRun(false);
    // The earlier call replaced the size with that of the value it read, so the full buffer size
    // is set again.
    size = sizeof(data);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND,
              RegGetValueW(HKEY_CURRENT_USER, kRunKey, L"zpmarket", RRF_RT_ANY, &type, data, &size));
    preferences::setAutoRun(false);  // nothing to remove is no fault
}

TEST_F(PreferencesTest, ChannelIdsComeFromTheFileAsWrittenNow) {
    // "abc 1" comes back unchanged: the ids are text and are not parsed as numbers.
    writeChannel("[channel]\r\nopenID=555\r\nplayerOpenID=abc 1\r\n");
    EXPECT_EQ(L"555", preferences::channelOpenId());
    EXPECT_EQ(L"abc 1", preferences::playerOpenId());

    // The installer rewrites the file while the assistant runs.
    std::string longId(100, '7');
    writeChannel("[channel]\r\nopenID=" + longId + "\r\n");
    // An id is cut at 79 characters, so 100 digits come back as the first 79.
    EXPECT_EQ(std::wstring(79, L'7'), preferences::channelOpenId());
    // The rewritten file has no such key, so the default returns instead of the "abc 1" read
    // before.
    EXPECT_EQ(L"230", preferences::playerOpenId());
}

}  // namespace
