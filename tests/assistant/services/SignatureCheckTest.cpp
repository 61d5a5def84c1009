/*
 * Runs the signature verdict over prepared signed, unsigned, tampered and foreign-signed programs,
 * then reads the accepted publishers from the settings files. The first two tests hand their pins
 * to verify directly; the fixture's test goes through publishers(), which reads service.ini beside
 * the test program, and feeds the built-in result back into the same check.
 */
#include <gtest/gtest.h>

#include <vector>

#include "assistant/services/SignatureCheck.h"
#include "tests/support/Signing.h"
#include "tests/support/TestSupport.h"
#include "utility/system/ustring.h"
#include "utility/system/ScopedWin.h"

namespace {

using test::signing::Variant;

// The file is opened here and its handle passed along with the path. The handle stays open for the
// whole call, and sharing only reads keeps others from writing to the file meanwhile. A missing
// file still reaches verify, which must then answer kUnreadable.
signaturecheck::Result check(const std::wstring& path, const std::vector<std::wstring>& pinned) {
    utility::ScopedHandle file(
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    return signaturecheck::verify(file.get(), path, pinned);
}

TEST(SignatureCheck, OnlyAnIntactSignatureOfAPinnedPublisherPasses) {
    const std::wstring pin = test::signing::publisher();
    // A pin is 40 hex digits, the 20 bytes of a thumbprint.
    ASSERT_EQ(40u, pin.size());
    struct Case {
        Variant variant;
        signaturecheck::Result expected;
    };
    const Case cases[] = {
        {Variant::Signed, signaturecheck::kTrusted},
        {Variant::Unsigned, signaturecheck::kUnsigned},
        {Variant::Tampered, signaturecheck::kBadSignature},
        {Variant::WrongSigner, signaturecheck::kWrongPublisher},
    };
    for (const wchar_t* program : {L"zpfake_updater", L"zpplayer_install"}) {
        for (const Case& c : cases) {
            EXPECT_EQ(c.expected, check(test::signing::program(program, c.variant), {pin}))
                << program << " " << test::signing::variantName(c.variant);
        }
    }
    const std::wstring missing = test::binDir() + L"no such program.exe";
    EXPECT_EQ(signaturecheck::kUnreadable, check(missing, {pin}));
}

TEST(SignatureCheck, APinMatchesWhateverWayItsThumbprintIsWritten) {
    const std::wstring signedProgram = test::signing::program(L"zpfake_updater", Variant::Signed);
    std::wstring spaced;
    // Takes two digits at a time, lower-cases them and joins the pairs with colons: "0A1B" would
    // become "0a:1b".
    for (size_t i = 0; i < test::signing::publisher().size(); i += 2) {
        std::wstring pair = test::signing::publisher().substr(i, 2);
        for (wchar_t& c : pair)
            c = static_cast<wchar_t>(towlower(c));
        spaced += (i ? L":" : L"") + pair;
    }
    // One matching pin anywhere in the list is enough; an empty list accepts no one.
    EXPECT_EQ(signaturecheck::kTrusted, check(signedProgram, {test::signing::otherPublisher(), spaced}));
    EXPECT_EQ(signaturecheck::kWrongPublisher, check(signedProgram, {test::signing::otherPublisher()}));
    EXPECT_EQ(signaturecheck::kWrongPublisher, check(signedProgram, {}));
    // The other publisher's own program passes only where it is pinned.
    EXPECT_EQ(signaturecheck::kTrusted,
              check(test::signing::program(L"zpfake_updater", Variant::WrongSigner), {test::signing::otherPublisher()}));
}

// service.ini beside the test program is the application folder's trusted
// file; setting.ini there is the user's.
class PublisherSettingTest : public ::testing::Test {
protected:
    // Settings left behind would change the publishers that later tests see.
    void TearDown() override {
        DeleteFileW(ini().c_str());
        DeleteFileW(userIni().c_str());
    }
    static std::wstring ini() { return test::binDir() + L"service.ini"; }
    static std::wstring userIni() { return test::binDir() + L"setting.ini"; }
};

TEST_F(PublisherSettingTest, TheSettingNamesThePinsAndOtherwiseTheProductionPublisherIsPinned) {
    // service.ini must be absent at first, since this part wants the built-in pin.
    DeleteFileW(ini().c_str());
    // A pin among the user's choices, which any user may change, is ignored.
    ASSERT_TRUE(test::writeFile(userIni(), "[signing]\r\npublisher=" + utility::ustring::toString(test::signing::publisher()) + "\r\n"));
    const std::vector<std::wstring> production = signaturecheck::publishers();
    ASSERT_EQ(1u, production.size());
    EXPECT_EQ(40u, production[0].size());
    EXPECT_NE(test::signing::publisher(), production[0]);
    // The test publisher is not the production one: its program is refused.
    EXPECT_EQ(signaturecheck::kWrongPublisher,
              check(test::signing::program(L"zpfake_updater", Variant::Signed), production));

    // Two pins separated by a comma and a space come back as two entries, in upper case and in the
    // order written. They replace the production pin rather than join it.
    const std::string both = "[signing]\r\npublisher=" + std::string(40, 'a') + ", 0123456789abcdef0123456789ABCDEF01234567\r\n";
    ASSERT_TRUE(test::writeFile(ini(), both));
    EXPECT_EQ((std::vector<std::wstring>{std::wstring(40, L'A'), L"0123456789ABCDEF0123456789ABCDEF01234567"}),
              signaturecheck::publishers());

    // A value that is no thumbprint pins nothing of its own.
    ASSERT_TRUE(test::writeFile(ini(), "[signing]\r\npublisher=not-a-thumbprint\r\n"));
    EXPECT_EQ(production, signaturecheck::publishers());
}

}  // namespace
