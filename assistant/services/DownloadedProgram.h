#pragma once

#include <windows.h>

#include <string>

// Every program the assistant has downloaded (the emulator installer, the
// updater) is started here and nowhere else, so that the check such a
// program must pass before it runs is made in one place: an Authenticode
// signature by a trusted publisher (SignatureCheck.h). A program that fails
// the check is deleted and never started; the reason is logged.
namespace downloadedprogram {

// Where the assistant puts a program it downloads, with a trailing
// backslash. Elevated, the program folder, which only administrators can
// write: a program there may run elevated, and no user can plant a library
// beside it. Otherwise the user's own temporary folder, which that user
// alone writes, since the program folder takes no new file from users and
// its "apk" folder is open to every user.
std::wstring folder();

// The check alone, for a download that has just completed: true when the
// program may run; a refused program is deleted.
bool check(const std::wstring& path);

// Checks the program, then runs it hidden with the parameters and waits up to
// timeoutMs; true when it ran and ended within the time.
bool run(const std::wstring& path, const std::wstring& parameters, DWORD timeoutMs);

// Checks the program, then starts it hidden through the shell, elevated where
// the system asks for it, without waiting; true when it started.
bool shell(const std::wstring& path, const std::wstring& parameters);

// When set, called by run and shell between the check and the start with the
// checked program's path, while the file is held: the tests try to replace
// the program there.
extern void (*beforeStart)(const std::wstring& path);

}  // namespace downloadedprogram
