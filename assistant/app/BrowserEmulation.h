#pragma once

#include <windows.h>

#include <string>

// The embedded Internet Explorer pages render in the mode of the installed
// Internet Explorer only when the program is listed under the current user's
// browser-emulation key.
namespace browseremulation {

// Writes the emulation level matching the installed Internet Explorer for
// "zpmarket.exe" and answers its version text ("6.0" to "11.0", empty when
// unreadable).
std::wstring registerIENewVersion();

// Sets valueName to level under the browser-emulation key.
bool setIeVersion(const std::wstring& valueName, DWORD level);

}  // namespace browseremulation
