#pragma once

#include <windows.h>

#include <string>

// Starting a program as the unelevated desktop user, with the token of the
// desktop shell of this session.
namespace shelluser {

// 0 when the program was started (hidden), -1 otherwise.
int runAsShellUser(const std::wstring& path, const std::wstring& parameters);

// The shell process of this session (the owner of the shell window) opened
// with access, or null (last error set). The caller closes it.
HANDLE openShellProcess(DWORD access);

// A primary token duplicated from the shell process of this session, or null.
// The caller closes it.
HANDLE getShellUserToken();

}  // namespace shelluser
