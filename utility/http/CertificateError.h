#pragma once

#include <windows.h>

namespace utility {

// The WinINet error that a refused server certificate gives, so that both
// connection kinds report a refusal alike: ERROR_INTERNET_SEC_CERT_CN_INVALID
// (wrong host), ERROR_INTERNET_SEC_CERT_DATE_INVALID (expired or not yet
// valid), ERROR_INTERNET_INVALID_CA (unknown issuer, self-signed) and so on.
DWORD certificateErrorFromPolicy(DWORD policyStatus);

// The same for the error bits of a built chain (CERT_TRUST_*), 0 for none.
DWORD certificateErrorFromChain(DWORD trustErrors);

// The name of a certificate error ("ERROR_INTERNET_INVALID_CA"), or null for
// any other error.
const wchar_t* certificateErrorName(DWORD error);

}  // namespace utility
