/*
 * Keeps one registry key handle that opening or creating sets and the reads, writes and removal
 * then use. Opening and creating first close the key held before, and a failure leaves none, so
 * later calls answer -1 instead of working on the previous key. Results come from the status each
 * registry call returns; the last-error value is only logged.
 */
#include "utility/system/RegKey.h"

#include <shlwapi.h>

#include "utility/log/logger.h"

namespace utility {

namespace {

// Counts characters, so the narrow buffer holds 1024 bytes and the wide one 2048. Longer data
// makes the query fail with ERROR_MORE_DATA, and the caller's string stays untouched.
const DWORD kStringBufferSize = 1024;

}  // namespace

RegKey::~RegKey() {
    RegRegClose();
}

long RegKey::RegRegOpen(HKEY root, const std::string& subKey, REGSAM access) {
    RegRegClose();
    long status = RegOpenKeyExA(root, subKey.c_str(), 0, access, &key_);
    logger::doLog(logger::kPerf, L"open reg lastError = %d", GetLastError());
    // Keeps key_ either null or a key to be closed, which the null tests in the other methods rely
    // on.
    if (status != ERROR_SUCCESS)
        key_ = nullptr;
    return status;
}

long RegKey::RegCreate(HKEY root, const std::string& subKey) {
    RegRegClose();
    long status = RegCreateKeyExA(root, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, nullptr, &key_, nullptr);
    logger::doLog(logger::kPerf, L"create reg  lastError = %d", GetLastError());
    if (status != ERROR_SUCCESS)
        key_ = nullptr;
    return status;
}

long RegKey::RegRead(const std::string& name, std::string& value) {
    if (!key_)
        return -1;
    char buffer[kStringBufferSize] = {};
    DWORD size = sizeof(buffer);
    long status = RegQueryValueExA(key_, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
    logger::doLog(logger::kPerf, L"read reg lastError = %d", GetLastError());
    if (status != ERROR_SUCCESS)
        return status;
    // A value stored without its terminating zero ends at its size.
    value.assign(buffer, strnlen(buffer, size));
    return 0;
}

long RegKey::RegRead(const std::wstring& name, std::wstring& value) {
    if (!key_)
        return -1;
    wchar_t buffer[kStringBufferSize] = {};
    // Offers 2046 of the 2048 bytes, so at most 1023 characters are filled and the last one keeps
    // its initial zero.
    DWORD size = sizeof(buffer) - sizeof(wchar_t);  // a zero always ends it
    long status = RegQueryValueExW(key_, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
    logger::doLog(logger::kPerf, L"read reg lastError = %d", GetLastError());
    if (status != ERROR_SUCCESS)
        return status;
    // The size comes back in bytes: 10 bytes are 5 characters, fewer if a zero comes earlier.
    value.assign(buffer, wcsnlen(buffer, size / sizeof(wchar_t)));
    return 0;
}

long RegKey::RegRead(const std::string& name, DWORD& value) {
    if (!key_)
        return -1;
    // Read into a local first, so value changes only on success. Data longer than four bytes fails
    // the query.
    DWORD data = 0;
    DWORD size = sizeof(data);
    long status = RegQueryValueExA(key_, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&data), &size);
    logger::doLog(logger::kPerf, L"query reg  lastError = %d", GetLastError());
    if (status == ERROR_SUCCESS)
        value = data;
    return status;
}

long RegKey::RegWrite(const std::string& name, const std::string& value) {
    if (!key_)
        return -1;
    // REG_SZ data includes its terminating zero, hence the extra byte: "abc" is stored as 4 bytes.
    long status = RegSetValueExA(key_, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>(value.size() + 1));
    logger::doLog(logger::kPerf, L"write reg 1 lastError = %d", GetLastError());
    return status;
}

long RegKey::RegWrite(const std::string& name, DWORD value) {
    if (!key_)
        return -1;
    long status =
        RegSetValueExA(key_, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    logger::doLog(logger::kPerf, L"write reg 2 lastError = %d", GetLastError());
    return status;
}

long RegKey::RegRemove(const std::string& subKey) {
    if (!key_)
        return -1;
    if (subKey.empty())
        return ERROR_INVALID_PARAMETER;
    return SHDeleteKeyA(key_, subKey.c_str());
}

void RegKey::RegRegClose() {
    if (key_) {
        RegCloseKey(key_);
        // Cleared so that a second close, or the destructor after an explicit one, does nothing.
        key_ = nullptr;
    }
}

}  // namespace utility
