#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The Authenticode check a downloaded program passes before it runs: a
// signature Windows accepts, made by a publisher the assistant trusts. The
// publisher is pinned by the SHA-1 thumbprint of its signing certificate,
// because a chain alone proves little (Wine accepts any root).
namespace signaturecheck {

enum Result {
    kTrusted,         // valid signature by a pinned publisher
    kUnreadable,      // the file cannot be opened or read
    kUnsigned,        // no signature at all
    kBadSignature,    // a signature that does not verify (changed file, broken chain)
    kWrongPublisher,  // a valid signature by a publisher that is not pinned
};

// The thumbprints the setting names: "publisher" in section "signing" of the
// trusted "service.ini" (webservices::serviceFile), one or more separated by
// commas (so that a new certificate can be pinned before the old one
// retires); without it the build's (ZP_PUBLISHERS). "setting.ini", which
// users may change, is never read for it.
std::vector<std::wstring> publishers();

// Checks the program open in file (read access; path names it for the
// verifier and the log). The caller keeps the handle open, shared for
// reading only, until the program has started, so that what starts is what
// was checked.
Result verify(HANDLE file, const std::wstring& path, const std::vector<std::wstring>& pinned);

// A short English reason for the log.
const wchar_t* describe(Result result);

}  // namespace signaturecheck
