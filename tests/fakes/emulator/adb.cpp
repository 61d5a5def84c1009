// Stand-in for adb:
//   -s 127.0.0.1:PORT|emulator-PORT shell am start -n PKG/ACTIVITY
//   -s 127.0.0.1:PORT|emulator-PORT shell pm list packages
//   -s 127.0.0.1:PORT|emulator-PORT shell getprop ro.product.cpu.abilist
//   kill-server
// An address names instance (PORT - 5555) / 2 or (PORT - 5554) / 2; an
// instance that does not run is answered with "error: device ... not found".
// State and controls: see FakeState.h.
#include <windows.h>

#include <string>

#include "tests/fakes/emulator/FakeState.h"
#include "tests/fakes/emulator/Packages.h"

namespace {

std::string narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

int instanceOf(const std::wstring& address, bool& network) {
    network = address.compare(0, 10, L"127.0.0.1:") == 0;
    if (network)
        return (_wtoi(address.c_str() + 10) - 5555) / 2;
    if (address.compare(0, 9, L"emulator-") == 0)
        return (_wtoi(address.c_str() + 9) - 5554) / 2;
    return -1;
}

int startActivity(FakeState& state, int index, const std::wstring& component) {
    std::wstring output = state.get(L"control", L"am.output");
    if (!output.empty()) {
        for (size_t pos = output.find(L"\\n"); pos != std::wstring::npos; pos = output.find(L"\\n", pos))
            output.replace(pos, 2, L"\n");
        fakePrint(narrow(output));
        return 0;
    }
    if (state.getInt(L"control", L"adb.stuck") == 1) {
        fakePrint("adb server is not answering\nerror: device not found\n");
        return 1;
    }
    std::string wanted = narrow(component);
    fakePrint("Starting: Intent { cmp=" + wanted + " }\n");
    for (const FakePackage& p : parsePackages(state.get(FakeState::instance(index), L"packages"))) {
        if (p.name + "/" + p.activity == wanted) {
            state.set(FakeState::instance(index), L"foreground", std::wstring(p.name.begin(), p.name.end()));
            return 0;
        }
    }
    fakePrint("Error type 3\nError: Activity class {" + wanted + "} does not exist.\n");
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring line = GetCommandLineW();
    const wchar_t* arguments = argc > 1 ? wcsstr(line.c_str(), argv[1]) : L"";
    if (argc == 2 && wcscmp(argv[1], L"kill-server") == 0) {
        fakeBeginCommand(L"adb.exe", L"kill-server", arguments);
        FakeState state;
        state.set(L"control", L"adb.stuck", L"0");
        return 0;
    }
    if (argc < 5 || wcscmp(argv[1], L"-s") != 0 || wcscmp(argv[3], L"shell") != 0) {
        fakePrint("adb: usage: unknown command\n");
        return 1;
    }
    bool am = argc == 8 && wcscmp(argv[4], L"am") == 0 && wcscmp(argv[5], L"start") == 0 &&
              wcscmp(argv[6], L"-n") == 0;
    bool pm = argc == 7 && wcscmp(argv[4], L"pm") == 0 && wcscmp(argv[5], L"list") == 0 &&
              wcscmp(argv[6], L"packages") == 0;
    bool getprop = argc == 6 && wcscmp(argv[4], L"getprop") == 0;
    const wchar_t* command = am ? L"am" : getprop ? L"getprop" : L"pm";
    fakeBeginCommand(L"adb.exe", command, arguments);
    FakeState state;
    std::wstring exitCode = state.get(L"control", command + std::wstring(L".exit"));
    if (!exitCode.empty())
        return _wtoi(exitCode.c_str());

    bool network = false;
    int index = instanceOf(argv[2], network);
    if (index < 0 || !state.instanceExists(index) || !state.running(index) ||
        (network && state.get(L"control", L"adb.network") == L"fail")) {
        fakePrint("error: device '" + narrow(argv[2]) + "' not found\n");
        return 1;
    }
    if (am)
        return startActivity(state, index, argv[7]);
    if (getprop) {
        // An unknown property prints an empty line, as on Android before 5.0.
        if (wcscmp(argv[5], L"ro.product.cpu.abilist") == 0)
            fakePrint(narrow(state.get(L"control", L"abilist")));
        fakePrint("\r\n");
        return 0;
    }
    if (pm) {
        for (const FakePackage& p : parsePackages(state.get(FakeState::instance(index), L"packages")))
            fakePrint("package:" + p.name + "\r\n");
        return 0;
    }
    fakePrint("/system/bin/sh: unknown command\n");
    return 127;
}
