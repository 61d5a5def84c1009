#pragma once

#include <windows.h>

#include <functional>
#include <string>

// Calls visit with the id and executable name of every running process until
// it answers false.
void forEachProcess(const std::function<bool(DWORD id, const std::wstring& exeName)>& visit);

// The full path of a process's executable; empty when it cannot be read.
std::wstring processImagePath(DWORD id);

// Ends every process whose executable lies directly in folder (a path with a
// trailing backslash; sub-folders do not count): each gets 500 ms to end on
// its own, then is terminated. The calling process is never ended.
void endProgramsInFolder(const std::wstring& folder);

// Ends every process with exactly this executable name (letter case counts,
// as in the running check): the system's taskkill first, then whatever is
// still running through the process list, since taskkill can fail (Wine's
// does not know "/T").
void endProgramsNamed(const wchar_t* exeName);
