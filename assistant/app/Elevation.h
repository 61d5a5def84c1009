#pragma once

#include <string>

// Some emulators can only be driven by an elevated assistant: on Windows 8
// and later such a start hands over to an elevated copy of itself.
namespace elevation {

// True when a start without "--admin" (admin false) must relaunch elevated.
bool needsRelaunch(bool admin);

// Starts the running program again, elevated, with " --admin" appended to
// cmdLine so that the copy never relaunches itself. Whether that worked is
// not known here: the caller leaves anyway.
void relaunch(const std::wstring& cmdLine);

}  // namespace elevation
