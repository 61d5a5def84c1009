/*
 * Turns the hardware addresses of the network adapters into an identity text and caches it in a
 * file. loadOrCreate tries the file first; when that is missing, unreadable or too short, it calls
 * hashFromMachine, which passes the result of adapterAddresses to fromAddresses, and then writes
 * the file anew. A failure on the way gives an empty identity, not an error code.
 */
#include "assistant/services/MachineIdentity.h"

#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>

#include <algorithm>
#include <stdio.h>

#include "assistant/services/Md5.h"
#include "utility/log/logger.h"
#include "utility/system/ScopedWin.h"
#include "utility/system/ustring.h"
#include "utility/system/usystem.h"

using utility::logger;

namespace machineidentity {

namespace {
const DWORD kMaxIdentityBytes = 128;
const DWORD kMinIdentityBytes = 30;
}

std::string fromAddresses(std::vector<std::string> addresses) {
    if (addresses.empty())
        return std::string();
    // The system may list the adapters in a different order next time; sorting keeps the digest
    // the same for the same set.
    std::sort(addresses.begin(), addresses.end());
    std::string joined;
    for (size_t i = 0; i < addresses.size(); ++i) {
        if (i)
            joined += '|';
        joined += addresses[i];
    }
    // The addresses are ASCII hex digits: the same bytes in every code page.
    std::string identity = md5Hex(joined);
    if (identity.empty())
        return identity;
    // Two addresses give "2-" before the 32 digits, and seventeen give "11-", since the count is
    // hexadecimal.
    if (addresses.size() > 1) {
        char count[16];
        snprintf(count, sizeof(count), "%x-", static_cast<unsigned>(addresses.size()));
        identity = count + identity;
    }
    return identity;
}

std::vector<std::string> adapterAddresses() {
    std::vector<std::string> addresses;
    // Asked once per machine, when no identity is stored yet: loaded only for
    // this call, the adapter library costs the later runs no memory.
    utility::ScopedModule iphlpapi(utility::usystem::loadSystemLibrary(L"iphlpapi.dll"));
    auto getAdaptersInfo = utility::usystem::procAddress<decltype(&GetAdaptersInfo)>(iphlpapi.get(), "GetAdaptersInfo");
    if (!getAdaptersInfo) {
        logger::doLog(logger::kError, L"network adapters not listed, error %u", GetLastError());
        return addresses;
    }
    ULONG size = 0;
    // The first call has no buffer and only asks for the size needed, so "buffer overflow" is the
    // expected answer here; anything else means there is nothing to list.
    if (getAdaptersInfo(nullptr, &size) != ERROR_BUFFER_OVERFLOW || size == 0)
        return addresses;
    std::vector<unsigned char> buffer(size);
    IP_ADAPTER_INFO* info = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data());
    if (getAdaptersInfo(info, &size) != ERROR_SUCCESS)
        return addresses;
    for (IP_ADAPTER_INFO* a = info; a; a = a->Next) {
        const BYTE* mac = a->Address;
        if (std::all_of(mac, mac + 8, [](BYTE b) { return b == 0; }))
            continue;
        char text[13];
        snprintf(text, sizeof(text), "%02X%02X%02X%02X%02X%02X", mac[0], mac[1], mac[2], mac[3],
                 mac[4], mac[5]);
        addresses.push_back(text);
    }
    return addresses;
}

std::string hashFromMachine() {
    DWORD tick = GetTickCount();
    logger::doLog(logger::kPerf, L"HashFromMachine tick = %d", static_cast<int>(tick));
    std::string identity = fromAddresses(adapterAddresses());
    logger::doLog(logger::kPerf, L"HashFromMachine end tick = %d", static_cast<int>(tick));
    return identity;
}

std::wstring loadOrCreate(const std::wstring& path) {
    {
        // This handle must be closed before the same path is opened for writing below, because it
        // shares the file for reading only; the enclosing block ends its life in time.
        utility::ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                               OPEN_EXISTING, 0, nullptr));
        wchar_t buffer[kMaxIdentityBytes / 2];
        DWORD read = 0;
        // The count is in bytes and two make a character: 64 bytes read give 32 characters.
        // Anything beyond 128 bytes is not read.
        if (file && ReadFile(file.get(), buffer, kMaxIdentityBytes, &read, nullptr) &&
            read > kMinIdentityBytes)
            return std::wstring(buffer, read / 2);
    }

    std::wstring identity = utility::ustring::utf8ToWString(hashFromMachine());
    utility::ScopedHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!file) {
        logger::doLog(logger::kError, L"create identity file failed, last error = %d", static_cast<int>(GetLastError()));
        return identity;
    }
    DWORD written = 0;
    // An empty identity leaves an empty file, which fails the length test on the next run, so the
    // computation is tried again then.
    WriteFile(file.get(), identity.data(), static_cast<DWORD>(identity.size() * sizeof(wchar_t)),
              &written, nullptr);
    return identity;
}

}  // namespace machineidentity
