/*
 * Translates two kinds of certificate verdict, a policy status and a chain's trust bits, into one
 * set of WinINet error codes, and gives those codes their names as text. The functions share no
 * state and can be called in any order, from any thread.
 */
#include "utility/http/CertificateError.h"

#include <wininet.h>
#include <wincrypt.h>
#include <winerror.h>

namespace utility {

DWORD certificateErrorFromPolicy(DWORD policyStatus) {
    switch (static_cast<HRESULT>(policyStatus)) {
    case CERT_E_CN_NO_MATCH:
        return ERROR_INTERNET_SEC_CERT_CN_INVALID;
    case CERT_E_EXPIRED:
    case CERT_E_VALIDITYPERIODNESTING:
        return ERROR_INTERNET_SEC_CERT_DATE_INVALID;
    case CERT_E_UNTRUSTEDROOT:
    case CERT_E_CHAINING:
    case CERT_E_UNTRUSTEDTESTROOT:
        return ERROR_INTERNET_INVALID_CA;
    case CRYPT_E_REVOKED:
        return ERROR_INTERNET_SEC_CERT_REVOKED;
    // Zero has no case of its own, so a status of 0 also comes out as an invalid certificate; call
    // this only with a failure.
    default:
        return ERROR_INTERNET_SEC_INVALID_CERT;
    }
}

DWORD certificateErrorFromChain(DWORD trustErrors) {
    if (trustErrors == 0)
        return 0;
    // Several bits can be set at once and the first match wins: an expired certificate from an
    // untrusted root (0x1 | 0x20) is reported as a date error.
    if (trustErrors & CERT_TRUST_IS_NOT_TIME_VALID)
        return ERROR_INTERNET_SEC_CERT_DATE_INVALID;
    if (trustErrors & CERT_TRUST_IS_REVOKED)
        return ERROR_INTERNET_SEC_CERT_REVOKED;
    if (trustErrors & (CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_PARTIAL_CHAIN))
        return ERROR_INTERNET_INVALID_CA;
    // Bits without a test above still count as a refusal, never as 0.
    return ERROR_INTERNET_SEC_INVALID_CERT;
}

const wchar_t* certificateErrorName(DWORD error) {
    switch (error) {
    case ERROR_INTERNET_SEC_CERT_CN_INVALID:
        return L"ERROR_INTERNET_SEC_CERT_CN_INVALID";
    case ERROR_INTERNET_SEC_CERT_DATE_INVALID:
        return L"ERROR_INTERNET_SEC_CERT_DATE_INVALID";
    case ERROR_INTERNET_INVALID_CA:
        return L"ERROR_INTERNET_INVALID_CA";
    case ERROR_INTERNET_SEC_CERT_REVOKED:
        return L"ERROR_INTERNET_SEC_CERT_REVOKED";
    case ERROR_INTERNET_SEC_INVALID_CERT:
        return L"ERROR_INTERNET_SEC_INVALID_CERT";
    case ERROR_INTERNET_SEC_CERT_ERRORS:
        return L"ERROR_INTERNET_SEC_CERT_ERRORS";
    case ERROR_INTERNET_SEC_CERT_REV_FAILED:
        return L"ERROR_INTERNET_SEC_CERT_REV_FAILED";
    case ERROR_INTERNET_SEC_CERT_NO_REV:
        return L"ERROR_INTERNET_SEC_CERT_NO_REV";
    default:
        return nullptr;
    }
}

}  // namespace utility
