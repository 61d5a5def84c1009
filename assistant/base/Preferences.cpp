/*
 * Keeps user settings in "setting.ini" beside the program, reads channel identifiers from a file
 * under the application data folder, and manages the auto-start value in the registry. The ini
 * accessors share readValue, and numbers pass through readSetting and writeSetting. Nothing is
 * cached. setStartWithPc and setAutoRun are independent, so changing one leaves the other as it
 * was.
 */
#include "assistant/base/Preferences.h"

#include <windows.h>

#include <stdlib.h>

#include "utility/log/logger.h"
#include "utility/system/ScopedWin.h"
#include "utility/system/ufile.h"

using utility::logger;
using utility::ufile;

namespace preferences {

namespace {

const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kRunValue[] = L"zpmarket";

std::wstring settingPath() {
    return ufile::applicationDir() + L"setting.ini";
}

std::wstring channelPath() {
    return ufile::appdataDir() + L"\\Morlex\\assistant\\channel.ini";
}

// Values are at most 79 characters, as the installer and older versions
// assume.
std::wstring readValue(const std::wstring& path, const wchar_t* section, const wchar_t* key,
                       const wchar_t* fallback) {
    // The 80 characters include the terminator; longer text is cut off.
    wchar_t buffer[80] = {};
    GetPrivateProfileStringW(section, key, fallback, buffer, 80, path.c_str());
    return buffer;
}

int readSetting(const wchar_t* key, const wchar_t* fallback) {
    // The fallback covers a missing key only. Text that is not a number becomes 0, so "exit=abc"
    // reads as 0, the value of ExitToTray.
    return _wtoi(readValue(settingPath(), L"setting", key, fallback).c_str());
}

void writeSetting(const wchar_t* key, int value) {
    WritePrivateProfileStringW(L"setting", key, std::to_wstring(value).c_str(), settingPath().c_str());
}

}  // namespace

bool startWithPc() {
    // Only 1 counts as on; "start=2" reads as false.
    return readSetting(L"start", L"0") == 1;
}

void setStartWithPc(bool on) {
    writeSetting(L"start", on ? 1 : 0);
}

// The path is stored quoted: unquoted, a path with blanks ("C:\Program
// Files\...") would let Windows start "C:\Program.exe" first.
void setAutoRun(bool on) {
    utility::ScopedRegKey key;
    // Switching off merely opens the key, so it never creates one just to delete a value from it.
    LONG result = on ? RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                       key.receive(), nullptr)
                     : RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, key.receive());
    if (result != ERROR_SUCCESS) {
        logger::doLog(logger::kError, L"openKey error lastError = %d", static_cast<int>(result));
        return;
    }
    if (on) {
        std::wstring command = L"\"" + ufile::applicationDir() + L"zpmarket.exe\"";
        // The size is in bytes and includes the terminator: 10 characters give 22 bytes.
        RegSetValueExW(key.get(), kRunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                       static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    } else {
        RegDeleteValueW(key.get(), kRunValue);
    }
}

int exitMode() {
    return readSetting(L"exit", L"2");
}

void setExitMode(int mode) {
    writeSetting(L"exit", mode);
}

std::wstring channelOpenId() {
    return readValue(channelPath(), L"channel", L"openID", L"100");
}

std::wstring playerOpenId() {
    return readValue(channelPath(), L"channel", L"playerOpenID", L"230");
}

}  // namespace preferences
