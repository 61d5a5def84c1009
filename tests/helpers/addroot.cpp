// Trusts a test CA in the prefix: adds the DER certificate named on the
// command line to the machine's root store.
//   zptest_addroot.exe CA.der
#include <windows.h>
#include <wincrypt.h>

#include <stdio.h>

#include <string>

#include "utility/system/ScopedWin.h"

// Reads the certificate file into a fixed buffer in one call, opens the local machine ROOT store
// and adds the bytes as an X.509 certificate, ending with 0 on success, 2 on a wrong argument
// count and 1 on a failed step. An existing entry is replaced, so running it again with the same
// certificate also succeeds. The add's error code is saved before the store is closed, because
// closing may overwrite it.
int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        fwprintf(stderr, L"usage: zptest_addroot CA.der\n");
        return 2;
    }
    utility::ScopedHandle file(CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    char der[8192];
    DWORD size = 0;
    if (!file || !ReadFile(file.get(), der, sizeof(der), &size, nullptr) || size == 0) {
        fwprintf(stderr, L"cannot read %ls: %lu\n", argv[1], GetLastError());
        return 1;
    }
    HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"ROOT");
    if (!store) {
        fwprintf(stderr, L"cannot open the root store: %lu\n", GetLastError());
        return 1;
    }
    bool added = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, reinterpret_cast<BYTE*>(der), size,
                                                  CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    DWORD error = GetLastError();
    CertCloseStore(store, 0);
    if (!added) {
        fwprintf(stderr, L"cannot add the certificate: %lu\n", error);
        return 1;
    }
    return 0;
}
