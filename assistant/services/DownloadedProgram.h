#pragma once

#include <windows.h>

#include <string>

// Every program the assistant has downloaded (the emulator installer, the
// updater) is started here and nowhere else, so that whatever check such a
// program must pass before it runs is made in one place.
namespace downloadedprogram {

// Runs the program hidden with the parameters and waits up to timeoutMs;
// true when it ran and ended within the time.
bool run(const std::wstring& path, const std::wstring& parameters, DWORD timeoutMs);

}  // namespace downloadedprogram
