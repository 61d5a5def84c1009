/*
 * Checks the MD5 helper and the identity made from adapter addresses against fixed digests, then
 * the file that keeps the identity. The file tests compare the returned wide string with the raw
 * bytes on disk, so both the value and its encoding are held.
 */
#include <gtest/gtest.h>

#include <stdio.h>

#include "assistant/services/MachineIdentity.h"
#include "assistant/services/Md5.h"
#include "tests/support/TestSupport.h"

namespace {

// Digests computed independently (Python's hashlib).
TEST(Md5, KnownDigests) {
    EXPECT_EQ("d41d8cd98f00b204e9800998ecf8427e", md5Hex(""));
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", md5Hex("abc"));
}

TEST(MachineIdentity, FromAddresses) {
    std::vector<std::string> seventeen;
    for (int i = 1; i <= 17; ++i) {
        // Twelve digits and the closing zero fill the 13 characters; i = 17 gives "000000000011".
        char text[13];
        snprintf(text, sizeof(text), "%012X", i);
        seventeen.push_back(text);
    }
    // One address gives a bare digest; more put their count in hex before it, so 17 addresses
    // start with "11-". The swapped pair has the same identity: the order in which adapters are
    // listed must not matter.
    struct Case {
        std::vector<std::string> addresses;
        std::string identity;
    } cases[] = {
        {{}, ""},
        {{"001122334455"}, "572e74cdf761d0e4038509919cd8af1a"},
        {{"001122334455", "AABBCCDDEEFF"}, "2-95a09ebb99f6586c7785ea29f4e791e4"},
        {{"AABBCCDDEEFF", "001122334455"}, "2-95a09ebb99f6586c7785ea29f4e791e4"},
        {seventeen, "11-a90a33f433b29e4f88b28de73cb0c49a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.identity, machineidentity::fromAddresses(c.addresses)) << c.addresses.size();
}

TEST(MachineIdentity, AdapterAddressesAreTwelveUpperHexDigitsAndNeverAllZero) {
    for (const std::string& a : machineidentity::adapterAddresses()) {
        ASSERT_EQ(12u, a.size());
        EXPECT_EQ(std::string::npos, a.find_first_not_of("0123456789ABCDEF")) << a;
        EXPECT_NE("000000000000", a);
    }
}

class IdentityFileTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        path_ = dir_ + L"\\morlex_assistant.data";
    }

    static std::string utf16(const std::wstring& text) {
        // wchar_t has two bytes on Windows; neither a byte order mark nor a closing zero is added.
        return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    }

    std::wstring path_;
};

TEST_F(IdentityFileTest, IsCreatedOnceAndStaysStable) {
    std::wstring first = machineidentity::loadOrCreate(path_);
    EXPECT_EQ(utf16(first), test::readFile(path_));
    EXPECT_EQ(first, machineidentity::loadOrCreate(path_));
}

TEST_F(IdentityFileTest, AStoredIdentityLongerThanThirtyBytesIsKept) {
    std::wstring stored = L"3-0123456789abcdef0123456789abcdef";
    ASSERT_TRUE(test::writeFile(path_, utf16(stored)));
    EXPECT_EQ(stored, machineidentity::loadOrCreate(path_));
}

TEST_F(IdentityFileTest, ADamagedShortFileIsReplaced) {
    // Thirty bytes are too short to keep. The new identity equals one created at a fresh path, so
    // nothing of the damaged file enters it.
    ASSERT_TRUE(test::writeFile(path_, std::string(30, 'x')));
    std::wstring identity = machineidentity::loadOrCreate(path_);
    EXPECT_EQ(utf16(identity), test::readFile(path_));
    EXPECT_EQ(utf16(machineidentity::loadOrCreate(path_ + L".fresh")), test::readFile(path_));
}

}  // namespace
