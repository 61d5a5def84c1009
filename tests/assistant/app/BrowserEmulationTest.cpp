/*
 * Sets the installed Internet Explorer version in the registry, lets the code under test derive an
 * emulation level from it, and reads that level back. The version is machine-wide while the level
 * belongs to the current user, under the program's file name. The fixture saves the version before
 * each test; tests that expect a level from it clear the old level first, so that a 0 means
 * nothing was written.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "assistant/app/BrowserEmulation.h"

namespace {

const wchar_t kIEKey[] = L"SOFTWARE\\Microsoft\\Internet Explorer";
const wchar_t kEmulationKey[] =
    L"SOFTWARE\\Microsoft\\Internet Explorer\\MAIN\\FeatureControl\\FEATURE_BROWSER_EMULATION";

// Runs against the prefix's real registry; the installed IE "Version" is put
// back afterwards.
class IEVersionTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t value[260] = {};
        DWORD size = sizeof(value);
        // False when the value is missing or is not a string; the zeroed buffer then leaves
        // version_ empty.
        hadVersion_ = RegGetValueW(HKEY_LOCAL_MACHINE, kIEKey, L"Version", RRF_RT_REG_SZ, nullptr, value, &size) ==
                      ERROR_SUCCESS;
        version_ = value;
    }
    void TearDown() override {
        if (hadVersion_)
            setVersion(version_.c_str());
    }

    static void setVersion(const wchar_t* version) {
        // The size is in bytes and includes the terminator: L"9" is stored as 4 bytes.
        ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_LOCAL_MACHINE, kIEKey, L"Version", REG_SZ, version,
                                                 static_cast<DWORD>((wcslen(version) + 1) * sizeof(wchar_t))));
    }
    static void clearEmulation() { RegDeleteKeyValueW(HKEY_CURRENT_USER, kEmulationKey, L"zpmarket.exe"); }
    // The level written for the assistant, 0 when there is none.
    static DWORD emulation() {
        DWORD level = 0;
        DWORD size = sizeof(level);
        // The type filter makes a value of any other type count as no level.
        if (RegGetValueW(HKEY_CURRENT_USER, kEmulationKey, L"zpmarket.exe", RRF_RT_REG_DWORD, nullptr, &level,
                         &size) != ERROR_SUCCESS)
            return 0;
        return level;
    }

    bool hadVersion_ = false;
    std::wstring version_;
};

TEST_F(IEVersionTest, EachVersionGivesItsEmulationLevelAndText) {
    struct Case {
        const wchar_t* version;
        DWORD level;
        const wchar_t* text;
    } cases[] = {
        {L"9.11.9600.17416", 11001, L"11.0"}, {L"9.10.9200.16384", 10001, L"10.0"},
        {L"9.0.8112.16421", 9999, L"9.0"},    {L"9", 9999, L"9.0"},
        {L"8.0.7601.17514", 8888, L"8.0"},    {L"7.0.5730.13", 7000, L"7.0"},
        {L"6.0.2900.5512", 0, L"6.0"},        {L"11.0.1", 0, L"6.0"},
        {L"", 0, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.version)));
        setVersion(c.version);
        // Without this, a row that expects 0 would read the level left by the row before it.
        clearEmulation();
        EXPECT_EQ(c.text, browseremulation::registerIENewVersion());
        EXPECT_EQ(c.level, emulation());
    }
}

TEST_F(IEVersionTest, AMissingVersionWritesNothing) {
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kIEKey, L"Version");
    clearEmulation();
    EXPECT_EQ(L"", browseremulation::registerIENewVersion());
    EXPECT_EQ(0u, emulation());
}

TEST_F(IEVersionTest, SetIeVersionWritesTheNamedValue) {
    EXPECT_TRUE(browseremulation::setIeVersion(L"zpmarket.exe", 10001));
    EXPECT_EQ(10001u, emulation());
}

}  // namespace
