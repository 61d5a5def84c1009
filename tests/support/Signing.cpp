/*
 * Finds the signed and unsigned test programs and the certificate thumbprints in ZP_SIGNING_DIR,
 * and writes a settings file that names the test publisher. File names are appended to that folder
 * directly, so it has to end in a separator.
 */
#include "tests/support/Signing.h"

#include "tests/support/TestSupport.h"
#include "utility/system/ustring.h"

namespace test {
namespace signing {

namespace {
std::wstring thumbprint(const wchar_t* file) {
    std::string text = readFile(std::wstring(ZP_SIGNING_DIR) + file);
    utility::ustring::trim(text);
    return utility::ustring::toWString(text);
}
}  // namespace

const wchar_t* variantName(Variant variant) {
    switch (variant) {
    case Signed:
        return L"signed";
    case Unsigned:
        return L"unsigned";
    case Tampered:
        return L"tampered";
    case WrongSigner:
        return L"wrongsigner";
    }
    return L"";
}

// For example, "zpfake_updater" with Tampered gives "zpfake_updater-tampered.exe" in the signing
// folder.
std::wstring program(const std::wstring& name, Variant variant) {
    return std::wstring(ZP_SIGNING_DIR) + name + L"-" + variantName(variant) + L".exe";
}

std::wstring publisher() {
    return thumbprint(L"publisher.sha1");
}

std::wstring otherPublisher() {
    return thumbprint(L"other.sha1");
}

bool writeSettings(const std::wstring& folder, const std::wstring& api) {
    // The [web] section is left out entirely when api is empty, rather than written with an empty
    // value.
    std::wstring text = L"[signing]\r\npublisher=" + publisher() + L"\r\n";
    if (!api.empty())
        text += L"[web]\r\napi=" + api + L"\r\n";
    return writeFile(folder + L"service.ini", utility::ustring::toString(text));
}

}  // namespace signing
}  // namespace test
