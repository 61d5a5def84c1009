#include "assistant/services/Md5.h"

#include <windows.h>
#include <wincrypt.h>

#include "utility/log/logger.h"

namespace {

class CryptProvider {
public:
    CryptProvider() {
        if (!CryptAcquireContextW(&h_, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT))
            h_ = 0;
    }
    ~CryptProvider() {
        if (h_)
            CryptReleaseContext(h_, 0);
    }
    CryptProvider(const CryptProvider&) = delete;
    CryptProvider& operator=(const CryptProvider&) = delete;
    HCRYPTPROV get() const { return h_; }

private:
    HCRYPTPROV h_ = 0;
};

class CryptHash {
public:
    explicit CryptHash(HCRYPTPROV provider) {
        if (!provider || !CryptCreateHash(provider, CALG_MD5, 0, 0, &h_))
            h_ = 0;
    }
    ~CryptHash() {
        if (h_)
            CryptDestroyHash(h_);
    }
    CryptHash(const CryptHash&) = delete;
    CryptHash& operator=(const CryptHash&) = delete;
    HCRYPTHASH get() const { return h_; }

private:
    HCRYPTHASH h_ = 0;
};

}  // namespace

std::string md5Hex(const std::string& bytes) {
    CryptProvider provider;
    CryptHash hash(provider.get());
    BYTE digest[16];
    DWORD size = sizeof(digest);
    if (!hash.get() ||
        !CryptHashData(hash.get(), reinterpret_cast<const BYTE*>(bytes.data()),
                       static_cast<DWORD>(bytes.size()), 0) ||
        !CryptGetHashParam(hash.get(), HP_HASHVAL, digest, &size, 0)) {
        utility::logger::doLog(utility::logger::kError, L"md5 failed, last error = %d", static_cast<int>(GetLastError()));
        return std::string();
    }
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (BYTE b : digest) {
        hex += kHex[b >> 4];
        hex += kHex[b & 15];
    }
    return hex;
}
