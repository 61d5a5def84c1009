#pragma once

#include <string>
#include <vector>

// Why the emulator refused a package, read from its install output, and what
// the user is told about it.
namespace installreasons {

// The package manager's reason code in install output ("Failure
// [INSTALL_FAILED_OLDER_SDK]" gives "INSTALL_FAILED_OLDER_SDK"); empty when
// the output names none.
std::wstring failureCode(const std::string& output);

// What happened and what to do, for a known code; null for any other.
const wchar_t* advice(const std::wstring& code);

// The message for a game whose install failed with code: its advice for a
// known code, otherwise the generic text, naming the code when there is one.
std::wstring failureMessage(const std::wstring& gameName, const std::wstring& code, const std::wstring& generic);

// The ABIs of aapt's "native-code:" line in "dump badging" output; empty for
// an APK without native code.
std::vector<std::string> nativeCodes(const std::string& badging);

// Whether an APK with these ABIs can be installed on an emulator whose
// ro.product.cpu.abilist is abilist (comma-separated). An APK without native
// code suits every emulator.
bool abisMatch(const std::vector<std::string>& apkAbis, const std::string& abilist);

}  // namespace installreasons
