#include "assistant/services/SignatureCheck.h"

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include "assistant/services/WebServices.h"
#include "utility/log/logger.h"
#include "utility/system/ScopedWin.h"
#include "utility/system/usystem.h"
#include "utility/system/ustring.h"

using utility::logger;

namespace signaturecheck {

namespace {

// Upper-case hex digits only: thumbprints are written with blanks or colons
// between the bytes as often as without.
std::wstring normalised(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        if (iswxdigit(c))
            out += static_cast<wchar_t>(towupper(c));
        else if (c != L' ' && c != L':')
            return std::wstring();
    }
    return out.size() == 40 ? out : std::wstring();
}

// The verifier and the certificate library, loaded only while a program is
// checked: linked at start-up they, and the cryptography under them, would
// stay resident for the whole run, and most runs check nothing.
struct TrustLibrary {
    utility::ScopedModule wintrust{utility::usystem::loadSystemLibrary(L"wintrust.dll")};
    utility::ScopedModule crypt32{utility::usystem::loadSystemLibrary(L"crypt32.dll")};
    decltype(&WinVerifyTrust) verifyTrust =
        utility::usystem::procAddress<decltype(&WinVerifyTrust)>(wintrust.get(), "WinVerifyTrust");
    decltype(&WTHelperProvDataFromStateData) provDataFromStateData =
        utility::usystem::procAddress<decltype(&WTHelperProvDataFromStateData)>(wintrust.get(),
                                                                                "WTHelperProvDataFromStateData");
    decltype(&WTHelperGetProvSignerFromChain) signerFromChain =
        utility::usystem::procAddress<decltype(&WTHelperGetProvSignerFromChain)>(wintrust.get(),
                                                                                 "WTHelperGetProvSignerFromChain");
    decltype(&WTHelperGetProvCertFromChain) certFromChain =
        utility::usystem::procAddress<decltype(&WTHelperGetProvCertFromChain)>(wintrust.get(),
                                                                               "WTHelperGetProvCertFromChain");
    decltype(&CertGetCertificateContextProperty) certProperty =
        utility::usystem::procAddress<decltype(&CertGetCertificateContextProperty)>(
            crypt32.get(), "CertGetCertificateContextProperty");

    bool loaded() const {
        return verifyTrust && provDataFromStateData && signerFromChain && certFromChain && certProperty;
    }
};

// One WinVerifyTrust call over an open file; the verifier's state, which
// holds the signer's certificate, is released at the end of the scope.
class TrustCheck {
public:
    TrustCheck(const TrustLibrary& library, HANDLE file, const std::wstring& path) : library_(library) {
        file_.cbStruct = sizeof(file_);
        file_.pcwszFilePath = path.c_str();
        file_.hFile = file;
        data_.cbStruct = sizeof(data_);
        data_.dwUIChoice = WTD_UI_NONE;
        // The maker's certificate is checked by pinning, not through
        // revocation lists: no network access while a program waits to start.
        data_.fdwRevocationChecks = WTD_REVOKE_NONE;
        data_.dwUnionChoice = WTD_CHOICE_FILE;
        data_.pFile = &file_;
        data_.dwStateAction = WTD_STATEACTION_VERIFY;
        data_.dwProvFlags = WTD_CACHE_ONLY_URL_RETRIEVAL;
        status_ = library_.verifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action_, &data_);
    }
    ~TrustCheck() {
        data_.dwStateAction = WTD_STATEACTION_CLOSE;
        library_.verifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action_, &data_);
    }
    TrustCheck(const TrustCheck&) = delete;
    TrustCheck& operator=(const TrustCheck&) = delete;

    LONG status() const { return status_; }

    // The certificate of the first signer; valid while this object lives.
    PCCERT_CONTEXT signer() const {
        CRYPT_PROVIDER_DATA* provider = library_.provDataFromStateData(data_.hWVTStateData);
        CRYPT_PROVIDER_SGNR* signer = provider ? library_.signerFromChain(provider, 0, FALSE, 0) : nullptr;
        CRYPT_PROVIDER_CERT* cert = signer ? library_.certFromChain(signer, 0) : nullptr;
        return cert ? cert->pCert : nullptr;
    }

private:
    const TrustLibrary& library_;
    GUID action_ = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    WINTRUST_FILE_INFO file_ = {};
    WINTRUST_DATA data_ = {};
    LONG status_ = 0;
};

std::wstring thumbprint(const TrustLibrary& library, PCCERT_CONTEXT cert) {
    BYTE hash[20] = {};
    DWORD size = sizeof(hash);
    if (!cert || !library.certProperty(cert, CERT_SHA1_HASH_PROP_ID, hash, &size) || size != 20)
        return std::wstring();
    static const wchar_t digits[] = L"0123456789ABCDEF";
    std::wstring out;
    for (BYTE b : hash) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// The thumbprints of a comma-separated list; an item that is none is logged
// and left out.
std::vector<std::wstring> thumbprints(const std::wstring& list) {
    std::vector<std::wstring> items;
    utility::ustring::split(items, list, L",");
    std::vector<std::wstring> pins;
    for (const std::wstring& item : items) {
        std::wstring pin = normalised(item);
        if (!pin.empty())
            pins.push_back(pin);
        else if (item.find_first_not_of(L' ') != std::wstring::npos)
            logger::doLog(logger::kError, L"publisher %s is no certificate thumbprint, ignored",
                          item.c_str());
    }
    return pins;
}

}  // namespace

std::vector<std::wstring> publishers() {
    wchar_t buffer[1024] = {};
    GetPrivateProfileStringW(L"signing", L"publisher", L"", buffer, 1024, webservices::serviceFile().c_str());
    std::vector<std::wstring> pins = thumbprints(buffer);
    // The build's own: the maker's certificates in a release
    // (cmake/ZPRelease.cmake); in a developer build a placeholder that no
    // certificate matches, so that it runs no downloaded program at all
    // rather than any.
    return pins.empty() ? thumbprints(ZP_PUBLISHERS) : pins;
}

Result verify(HANDLE file, const std::wstring& path, const std::vector<std::wstring>& pinned) {
    if (file == nullptr || file == INVALID_HANDLE_VALUE)
        return kUnreadable;
    const TrustLibrary library;
    if (!library.loaded()) {
        logger::doLog(logger::kError, L"signature of %s not checked: no verifier, error %u", path.c_str(),
                      GetLastError());
        return kBadSignature;
    }
    TrustCheck check(library, file, path);
    const LONG status = check.status();
    if (status == TRUST_E_NOSIGNATURE || status == TRUST_E_SUBJECT_FORM_UNKNOWN) {
        logger::doLog(logger::kError, L"%s carries no signature: 0x%08X", path.c_str(), static_cast<unsigned>(status));
        return kUnsigned;
    }
    if (status != ERROR_SUCCESS) {
        logger::doLog(logger::kError, L"signature of %s does not verify: 0x%08X", path.c_str(),
                      static_cast<unsigned>(status));
        return kBadSignature;
    }
    const std::wstring signer = thumbprint(library, check.signer());
    for (const std::wstring& pin : pinned) {
        if (!signer.empty() && normalised(pin) == signer)
            return kTrusted;
    }
    logger::doLog(logger::kError, L"%s is signed by certificate %s, which is not a trusted publisher", path.c_str(),
                  signer.empty() ? L"(unknown)" : signer.c_str());
    return kWrongPublisher;
}

const wchar_t* describe(Result result) {
    switch (result) {
    case kTrusted:
        return L"signed by a trusted publisher";
    case kUnreadable:
        return L"cannot be read";
    case kUnsigned:
        return L"not signed";
    case kBadSignature:
        return L"signature does not verify";
    case kWrongPublisher:
        return L"signed by an untrusted publisher";
    }
    return L"unknown";
}

}  // namespace signaturecheck
