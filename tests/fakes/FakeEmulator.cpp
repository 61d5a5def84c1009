#include "tests/fakes/FakeEmulator.h"

#include <windows.h>

#include "tests/support/TestSupport.h"

namespace test {

namespace {

int runInstaller(const std::wstring& arguments) {
    Child child;
    // A failed start gives -1, which both callers report as false.
    if (!startChild(L"\"" + fakeEmulatorBuildDir() + L"zpplayer_install.exe\" " + arguments, child))
        return -1;
    return child.wait(30000);
}

}  // namespace

bool installFakeEmulator(const std::wstring& kind, const std::wstring& dir) {
    // The quotes enclose the whole option, so a folder with spaces stays one argument.
    return runInstaller(L"--kind=" + kind + L" \"--dir=" + dir + L"\"") == 0;
}

bool removeFakeEmulator() {
    return runInstaller(L"--remove") == 0;
}

std::wstring fakeEmulatorBuildDir() {
    return ZP_FAKE_EMULATOR_DIR;
}

std::wstring fakeAaptDir() {
    return ZP_FAKE_AAPT_DIR;
}

ScopedFakeAapt::ScopedFakeAapt() : path_(binDir() + L"aapt.exe"), aside_(path_ + L".aside") {
    // The copy runs only after the built program was moved aside; active_ needs both steps.
    active_ = MoveFileExW(path_.c_str(), aside_.c_str(), MOVEFILE_REPLACE_EXISTING) &&
              CopyFileW((fakeAaptDir() + L"aapt.exe").c_str(), path_.c_str(), FALSE);
}

ScopedFakeAapt::~ScopedFakeAapt() {
    MoveFileExW(aside_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING);
}

std::wstring fakeStatePath(const std::wstring& dir) {
    return dir + L"\\fakestate.ini";
}

std::wstring fakeCallsPath(const std::wstring& dir) {
    return dir + L"\\fakecalls.log";
}

void setFakeState(const std::wstring& dir, const std::wstring& section, const std::wstring& key,
                  const std::wstring& value) {
    WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), fakeStatePath(dir).c_str());
}

std::wstring fakeState(const std::wstring& dir, const std::wstring& section, const std::wstring& key) {
    wchar_t value[4096] = {};
    // A missing file, section or key reads as an empty string.
    GetPrivateProfileStringW(section.c_str(), key.c_str(), L"", value, 4096, fakeStatePath(dir).c_str());
    return value;
}

}  // namespace test
