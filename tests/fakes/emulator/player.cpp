// Stand-in for "zpplayer.exe": any start (with "apk=test.apk|show=0" or no
// parameters) brings the main instance up and ends.
#include <windows.h>

#include "tests/fakes/emulator/FakeState.h"

int wmain(int, wchar_t**) {
    const wchar_t* line = GetCommandLineW();
    // Skip the program name to log only the parameters.
    const wchar_t* rest = line;
    if (*rest == L'"') {
        rest = wcschr(rest + 1, L'"');
        rest = rest ? rest + 1 : line + wcslen(line);
    } else {
        while (*rest && *rest != L' ')
            ++rest;
    }
    while (*rest == L' ')
        ++rest;
    fakeBeginCommand(L"zpplayer.exe", L"player", rest);
    FakeState state;
    std::wstring exitCode = state.get(L"control", L"player.exit");
    if (!exitCode.empty())
        return _wtoi(exitCode.c_str());
    state.set(FakeState::instance(0), L"running", L"1");
    return 0;
}
