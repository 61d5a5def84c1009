#pragma once

#include <windows.h>

#include <string>

// Starting a program as the unelevated desktop user, with the token of the
// desktop shell of this session.
namespace shelluser {

// 0 when the program was started (hidden), -1 otherwise.
int runAsShellUser(const std::wstring& path, const std::wstring& parameters);

// A primary token duplicated from the shell process of this session, or null.
// The caller closes it.
HANDLE getShellUserToken();

}  // namespace shelluser
