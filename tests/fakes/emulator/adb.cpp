// Stand-in for adb:
//   -s 127.0.0.1:PORT|emulator-PORT shell am start -n PKG/ACTIVITY
//   -s 127.0.0.1:PORT|emulator-PORT shell pm list packages
//   -s 127.0.0.1:PORT|emulator-PORT shell getprop ro.product.cpu.abilist
//   -s 127.0.0.1:PORT|emulator-PORT install-multiple [-r] APK...
//   -s 127.0.0.1:PORT|emulator-PORT push FILE REMOTE
//   kill-server
// An address names instance (PORT - 5555) / 2 or (PORT - 5554) / 2; an
// instance that does not run is answered with "error: device ... not found".
// State and controls: see FakeState.h.
#include <windows.h>

#include <string>

#include "tests/fakes/emulator/FakeState.h"
#include "tests/fakes/emulator/Packages.h"

namespace {

// Keeps the low byte of each character, which suits ASCII text such as package and activity names.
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

// The checks run from the strongest control down: a fixed am.output text wins over adb.stuck, and
// both win over the package lookup. An unknown activity still returns 0, so a caller has to read
// the output to notice that error.
int startActivity(FakeState& state, int index, const std::wstring& component) {
    std::wstring output = state.get(L"control", L"am.output");
    if (!output.empty()) {
        // An ini value cannot span lines, so a line end is stored as a backslash and an n and is
        // turned into one character here.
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
    // Printed before the lookup, so a failed start shows this line as well, followed by the error.
    fakePrint("Starting: Intent { cmp=" + wanted + " }\n");
    for (const FakePackage& p : parsePackages(state.get(FakeState::instance(index), L"packages"))) {
        // Package and activity must match in full, as in "a.b/a.b.Main"; the short form
        // "a.b/.Main" is not expanded.
        if (p.name + "/" + p.activity == wanted) {
            state.set(FakeState::instance(index), L"foreground", std::wstring(p.name.begin(), p.name.end()));
            return 0;
        }
    }
    fakePrint("Error type 3\nError: Activity class {" + wanted + "} does not exist.\n");
    return 0;
}

std::wstring fileName(const std::wstring& path) {
    return path.substr(path.find_last_of(L"\\/") + 1);
}

// Records the APKs' file names (base first) as "installmultiple" of the
// instance and adds the package when the base APK's facts are known.
int installMultiple(FakeState& state, int index, int argc, wchar_t** argv) {
    std::wstring names;
    // argv[3] is the command, so the APKs begin at argv[4], or at argv[5] after "-r".
    int first = argc > 4 && wcscmp(argv[4], L"-r") == 0 ? 5 : 4;
    for (int i = first; i < argc; ++i) {
        // The files are checked before the state is touched, so one missing APK leaves the
        // instance as it was.
        if (GetFileAttributesW(argv[i]) == INVALID_FILE_ATTRIBUTES) {
            fakePrint("adb: failed to stat " + narrow(argv[i]) + "\n");
            return 1;
        }
        names += (names.empty() ? L"" : L"|") + fileName(argv[i]);
    }
    if (names.empty()) {
        fakePrint("adb: need APK files\n");
        return 1;
    }
    state.set(FakeState::instance(index), L"installmultiple", names);
    std::string package, activity;
    // Without known facts the package list stays unchanged, yet the command still reports success.
    // argv[first] is valid because names is not empty.
    if (fakeApkFacts(argv[first], package, activity))
        state.set(FakeState::instance(index), L"packages",
                  withPackage(state.get(FakeState::instance(index), L"packages"), {package, activity}));
    fakePrint("Success\n");
    return 0;
}

// Appends "REMOTE:SIZE" of each pushed file to "pushed" of the instance.
int push(FakeState& state, int index, const wchar_t* local, const wchar_t* remote) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(local, GetFileExInfoStandard, &data)) {
        fakePrint("adb: error: cannot stat '" + narrow(local) + "'\n");
        return 1;
    }
    // Entries are added to the existing ones, so pushing to the same remote path twice lists it
    // twice, for example "/sdcard/a:10|/sdcard/a:12".
    std::wstring pushed = state.get(FakeState::instance(index), L"pushed");
    pushed += (pushed.empty() ? L"" : L"|") + std::wstring(remote) + L":" + std::to_wstring(data.nFileSizeLow);
    state.set(FakeState::instance(index), L"pushed", pushed);
    fakePrint(narrow(local) + ": 1 file pushed.\n");
    return 0;
}

// install-multiple and push: the instance must run, as for shell commands.
int transfer(int argc, wchar_t** argv, const wchar_t* arguments) {
    fakeBeginCommand(L"adb.exe", argv[3], arguments);
    // Created after fakeBeginCommand() has slept; created earlier, it would hold the lock through
    // the delay and stall the other tools.
    FakeState state;
    // A forced exit code is taken before the address is examined, so it works for a stopped
    // instance too and prints nothing.
    std::wstring exitCode = state.get(L"control", argv[3] + std::wstring(L".exit"));
    if (!exitCode.empty())
        return _wtoi(exitCode.c_str());
    bool network = false;
    int index = instanceOf(argv[2], network);
    if (index < 0 || !state.instanceExists(index) || !state.running(index)) {
        fakePrint("error: device '" + narrow(argv[2]) + "' not found\n");
        return 1;
    }
    // A push needs exactly one local file and one remote path; with another number of arguments it
    // ends with 1 and records nothing.
    if (wcscmp(argv[3], L"push") == 0)
        return argc == 6 ? push(state, index, argv[4], argv[5]) : 1;
    return installMultiple(state, index, argc, argv);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // The raw command line keeps the quotes that argv has lost, so the log shows the arguments as
    // the caller wrote them. arguments may point into this string, which therefore has to outlive
    // its uses.
    std::wstring line = GetCommandLineW();
    const wchar_t* arguments = argc > 1 ? wcsstr(line.c_str(), argv[1]) : L"";
    // Handled first because it carries no "-s" address. It ends the state in which "am start"
    // finds no device.
    if (argc == 2 && wcscmp(argv[1], L"kill-server") == 0) {
        fakeBeginCommand(L"adb.exe", L"kill-server", arguments);
        FakeState state;
        state.set(L"control", L"adb.stuck", L"0");
        return 0;
    }
    // These commands follow the address directly, without "shell", so they have to branch off
    // before the shell check below rejects them.
    if (argc >= 5 && wcscmp(argv[1], L"-s") == 0 &&
        (wcscmp(argv[3], L"install-multiple") == 0 || wcscmp(argv[3], L"push") == 0))
        return transfer(argc, argv, arguments);
    if (argc < 5 || wcscmp(argv[1], L"-s") != 0 || wcscmp(argv[3], L"shell") != 0) {
        fakePrint("adb: usage: unknown command\n");
        return 1;
    }
    // The exact argument count includes the program name: "adb -s ADDRESS shell am start -n
    // COMPONENT" makes 8.
    bool am = argc == 8 && wcscmp(argv[4], L"am") == 0 && wcscmp(argv[5], L"start") == 0 &&
              wcscmp(argv[6], L"-n") == 0;
    bool pm = argc == 7 && wcscmp(argv[4], L"pm") == 0 && wcscmp(argv[5], L"list") == 0 &&
              wcscmp(argv[6], L"packages") == 0;
    bool getprop = argc == 6 && wcscmp(argv[4], L"getprop") == 0;
    // A shell command that is not recognised is logged, delayed and given exit codes as "pm", but
    // falls through to the unknown command answer at the end.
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
        // Packages appear in stored order, so the one installed last comes last. An empty list
        // prints nothing and still succeeds.
        for (const FakePackage& p : parsePackages(state.get(FakeState::instance(index), L"packages")))
            fakePrint("package:" + p.name + "\r\n");
        return 0;
    }
    fakePrint("/system/bin/sh: unknown command\n");
    // Reached when the device answers but the shell command is none of the three above.
    return 127;
}
