#pragma once

#include <string>

class IPlayerCore;

// Finds the installed emulator through the registry and builds its driver;
// null when no usable installation exists. The caller owns the driver.
IPlayerCore* checkPlayer();

// Reads "Version" and "InstallDir" of the emulator key below HKEY_CURRENT_USER.
bool getPlayerConsolePath(const char* subKey, std::wstring& version, std::wstring& installDir);
