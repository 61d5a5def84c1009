// Stand-in for aapt: "aapt dump badging APK" prints the output the real aapt
// recorded for that APK ("APK.badging.txt" beside it, else the recording named
// after the APK in the fixture folder). ZP_FAKE_AAPT_DELAY=MS makes it slow.
#include <windows.h>

#include <cstdio>
#include <string>

#include "tests/fakes/emulator/FakeState.h"

int wmain(int argc, wchar_t** argv) {
    wchar_t delay[32] = {};
    if (GetEnvironmentVariableW(L"ZP_FAKE_AAPT_DELAY", delay, 32))
        Sleep(static_cast<DWORD>(_wtoi(delay)));
    if (argc != 4 || wcscmp(argv[1], L"dump") != 0 || wcscmp(argv[2], L"badging") != 0) {
        fwprintf(stderr, L"ERROR: unknown command\n");
        return 1;
    }
    std::string output;
    if (GetFileAttributesW(argv[3]) == INVALID_FILE_ATTRIBUTES || !fakeBadgingFor(argv[3], output)) {
        fwprintf(stderr, L"ERROR: dump failed because no AndroidManifest.xml found\n");
        return 1;
    }
    fakePrint(output);
    return 0;
}
