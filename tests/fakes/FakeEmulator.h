#pragma once

#include <string>

namespace test {

// Installs the stand-in emulator into dir (created when missing) with the
// registry keys of one installation kind, "one", "two" or "twoex", through
// its own installer; the other generation's key is removed. Answers the
// installer's success.
bool installFakeEmulator(const std::wstring& kind, const std::wstring& dir);
// Removes both emulator keys from the registry.
bool removeFakeEmulator();

// Folder of the built fake tools (installer, console tools, player, adb),
// and of the fake "aapt.exe"; both with a trailing slash.
std::wstring fakeEmulatorBuildDir();
std::wstring fakeAaptDir();

// Puts the recorded-output aapt in place of the built <bin>\aapt.exe while it
// lives (for the stand-in's switches, such as a delay) and the built one back
// afterwards. Test programs using it hold the ctest lock "aapt_exe".
class ScopedFakeAapt {
public:
    ScopedFakeAapt();
    ~ScopedFakeAapt();
    ScopedFakeAapt(const ScopedFakeAapt&) = delete;
    ScopedFakeAapt& operator=(const ScopedFakeAapt&) = delete;
    bool active() const { return active_; }

private:
    std::wstring path_;
    std::wstring aside_;
    bool active_ = false;
};

// The state file and the call log of an installed stand-in emulator.
std::wstring fakeStatePath(const std::wstring& dir);
std::wstring fakeCallsPath(const std::wstring& dir);
void setFakeState(const std::wstring& dir, const std::wstring& section, const std::wstring& key,
                  const std::wstring& value);
std::wstring fakeState(const std::wstring& dir, const std::wstring& section, const std::wstring& key);

}  // namespace test
