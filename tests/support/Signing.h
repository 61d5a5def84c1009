#pragma once

#include <string>

// The code-signing material that ctest's fixture "signing"
// (tests/fixtures/signing/make-test-signing.sh) makes fresh for each run.
namespace test {
namespace signing {

// Copies of a stand-in program, by its base name ("zpfake_updater",
// "zpplayer_install").
enum Variant { Signed, Unsigned, Tampered, WrongSigner };
std::wstring program(const std::wstring& name, Variant variant);
const wchar_t* variantName(Variant variant);

// The test publisher's certificate thumbprint, and the unrelated one's.
std::wstring publisher();
std::wstring otherPublisher();

// Writes the trusted "service.ini" into folder (with its trailing backslash):
// the test publisher as the trusted one and, when api is not empty, the API
// address.
bool writeSettings(const std::wstring& folder, const std::wstring& api);

}  // namespace signing
}  // namespace test
