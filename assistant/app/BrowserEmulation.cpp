/*
 * Matches the embedded browser's rendering mode to the installed Internet Explorer.
 * registerIENewVersion reads the machine-wide version through readIEVersion, turns it into an
 * emulation level and a short version text, and hands the level to setIeVersion, which stores it
 * for the current user. Registry failures are logged and end in an empty text or false.
 */
#include "assistant/app/BrowserEmulation.h"

#include <vector>

#include "utility/log/logger.h"
#include "utility/system/ScopedWin.h"
#include "utility/system/ustring.h"

using utility::logger;

namespace browseremulation {

namespace {

// The installed Internet Explorer's "Version"; empty when unreadable.
std::wstring readIEVersion() {
    utility::ScopedRegKey key;
    LONG status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Internet Explorer", 0, KEY_READ,
                                key.receive());
    if (status != ERROR_SUCCESS) {
        logger::doLog(logger::kError, L"failed to open key, last error: %d lstatus = %d", GetLastError(), status);
        return std::wstring();
    }
    // A version text too long for this buffer makes the query fail with ERROR_MORE_DATA and counts
    // as unreadable.
    wchar_t value[130] = {};
    DWORD size = sizeof(value);
    status = RegQueryValueExW(key.get(), L"Version", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
    if (status != ERROR_SUCCESS) {
        logger::doLog(logger::kError, L"failed to query key, last error: %d, status:%d", GetLastError(), status);
        return std::wstring();
    }
    // A registry string may lack its terminator, so the search for the end stops at the bytes
    // actually returned.
    return std::wstring(value, wcsnlen(value, size / sizeof(wchar_t)));
}

}  // namespace

std::wstring registerIENewVersion() {
    logger::doLog(logger::kPerf, L"registerIENewVersion");
    std::vector<std::wstring> parts;
    utility::ustring::split(parts, readIEVersion(), L".");
    if (parts.empty()) {
        logger::doLog(logger::kError, L"registerIENewVersion error");
        return std::wstring();
    }
    // Internet Explorer 10 and 11 report 9.10 and 9.11 in this value, so the minor number has to
    // tell them from 9. For example, "9.11.9600.1" gives major 9 and minor 11, hence level 11001
    // and text "11.0".
    int major = _wtoi(parts[0].c_str());
    int minor = parts.size() > 1 ? _wtoi(parts[1].c_str()) : 0;

    // A major number without a branch below keeps level 0 and "6.0", and nothing is written for
    // it.
    DWORD level = 0;
    std::wstring text = L"6.0";
    if (major == 7) {
        level = 7000;
        text = L"7.0";
    } else if (major == 8) {
        level = 8888;
        text = L"8.0";
    } else if (major == 9 && minor < 10) {
        level = 9999;
        text = L"9.0";
    } else if (major == 9 && minor == 10) {
        level = 10001;
        text = L"10.0";
    } else if (major == 9) {
        level = 11001;
        text = L"11.0";
    }
    if (level != 0)
        setIeVersion(L"zpmarket.exe", level);
    logger::doLog(logger::kPerf, L"ie version %d", level);
    return text;
}

bool setIeVersion(const std::wstring& valueName, DWORD level) {
    utility::ScopedRegKey key;
    // Creates the key if it is missing and opens it otherwise.
    LONG status = RegCreateKeyExW(
        HKEY_CURRENT_USER,
        L"SOFTWARE\\Microsoft\\Internet Explorer\\MAIN\\FeatureControl\\FEATURE_BROWSER_EMULATION", 0,
        nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, key.receive(), nullptr);
    if (status != ERROR_SUCCESS) {
        logger::doLog(logger::kError, L"setIeVersion failed to open key. last error: %d, status = %d", GetLastError(), status);
        return false;
    }
    status = RegSetValueExW(key.get(), valueName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&level),
                            sizeof(level));
    if (status != ERROR_SUCCESS) {
        logger::doLog(logger::kError, L"setIeVersion: failed to set key , last error: %d, status:%d", GetLastError(), status);
        return false;
    }
    return true;
}

}  // namespace browseremulation
