/*
 * Computes the digest through the Windows CryptoAPI in a fixed chain of provider, hash object,
 * data and result, where a failure at any step gives an empty string.
 */
#include "assistant/services/Md5.h"

#include <windows.h>
#include <wincrypt.h>

#include "utility/log/logger.h"
#include "utility/system/ScopedWin.h"

std::string md5Hex(const std::string& bytes) {
    // A failed call may leave anything in its out-value: only success is taken.
    HCRYPTPROV rawProvider = 0;
    // CRYPT_VERIFYCONTEXT asks for no stored key container, which plain hashing does not need.
    utility::ScopedCryptProv provider(
        CryptAcquireContextW(&rawProvider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT) ? rawProvider : 0);
    HCRYPTHASH rawHash = 0;
    utility::ScopedCryptHash hash(provider && CryptCreateHash(provider.get(), CALG_MD5, 0, 0, &rawHash) ? rawHash : 0);
    BYTE digest[16];
    DWORD size = sizeof(digest);
    if (!hash ||
        !CryptHashData(hash.get(), reinterpret_cast<const BYTE*>(bytes.data()),
                       static_cast<DWORD>(bytes.size()), 0) ||
        !CryptGetHashParam(hash.get(), HP_HASHVAL, digest, &size, 0)) {
        utility::logger::doLog(utility::logger::kError, L"md5 failed, last error = %d", static_cast<int>(GetLastError()));
        return std::string();
    }
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (BYTE b : digest) {
        // The high half of the byte comes first: 0x3f is written as "3" and then "f".
        hex += kHex[b >> 4];
        hex += kHex[b & 15];
    }
    return hex;
}
