// Stand-in for the emulator's console tool, built as "zpconsole.exe" and
// "ktconsole.exe":
//   isrunning --index I                      prints exactly "running" when I runs
//   launch --index I                         starts instance I
//   installapk --index I --filename APK --wait --hide|--show
//                                            starts I when needed, installs; exit 1 on success
//   uninstallapk --index I --packagename P
//   add --name NAME_I                        creates instance I (its folder too)
// State and controls: see FakeState.h.
#include <windows.h>

#include <string>

#include "tests/fakes/emulator/FakeState.h"
#include "tests/fakes/emulator/Packages.h"

namespace {

// Returns the argument that follows the first occurrence of name. The search begins after the
// command and stops one short of the end, so there is a value to return. A missing option gives an
// empty string.
std::wstring option(int argc, wchar_t** argv, const wchar_t* name) {
    for (int i = 2; i + 1 < argc; ++i) {
        if (wcscmp(argv[i], name) == 0)
            return argv[i + 1];
    }
    return std::wstring();
}

bool hasFlag(int argc, wchar_t** argv, const wchar_t* name) {
    for (int i = 2; i < argc; ++i) {
        if (wcscmp(argv[i], name) == 0)
            return true;
    }
    return false;
}

// Where the assistant looks for an added instance.
std::wstring instanceFolder(const FakeState& state, int index) {
    // The place depends on the installed kind: instance 3 lives in "zpplayer-3" under the user's
    // application data for "one", and in "vms\chengfeng3" beside the tools otherwise.
    if (state.get(L"control", L"kind") == L"one") {
        wchar_t appdata[MAX_PATH] = {};
        GetEnvironmentVariableW(L"APPDATA", appdata, MAX_PATH);
        return std::wstring(appdata) + L"\\Morlex\\zpplayer-" + std::to_wstring(index);
    }
    return FakeState::toolDir() + L"vms\\chengfeng" + std::to_wstring(index);
}

// Returns 1 for success and 0 for failure, the reverse of the usual exit codes. Both checks come
// before the first write, so a failed install neither starts the instance nor changes its
// packages.
int install(FakeState& state, int index, const std::wstring& apk) {
    if (!state.instanceExists(index)) {
        fakePrint("no such instance\n");
        return 0;
    }
    std::string package, activity;
    if (!fakeApkFacts(apk, package, activity)) {
        fakePrint("install failed: cannot read the apk\n");
        return 0;
    }
    state.set(FakeState::instance(index), L"running", L"1");
    state.set(FakeState::instance(index), L"packages",
              withPackage(state.get(FakeState::instance(index), L"packages"), {package, activity}));
    // The package is already stored at this point, so a "late" install looks failed to the caller
    // although it shows up in the package list.
    return state.getInt(L"control", L"installapk.late") == 1 ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2)
        return 2;
    std::wstring command = argv[1];
    wchar_t self[MAX_PATH] = {};
    // The log needs the name of the executable that was actually started, since the same code runs
    // under two names.
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring name = self;
    name = name.substr(name.find_last_of(L"\\/") + 1);
    const wchar_t* line = GetCommandLineW();
    // The logged arguments start after the program name, quoted or not.
    const wchar_t* arguments = wcsstr(line, argv[1]);
    fakeBeginCommand(name, command, arguments ? arguments : L"");

    // Created after the delay is over and held until the command ends, so the reads and writes
    // below are not mixed with those of another tool.
    FakeState state;
    std::wstring exitCode = state.get(L"control", command + L".exit");
    if (!exitCode.empty())
        return _wtoi(exitCode.c_str());
    // A missing or non-numeric index becomes 0, the main instance.
    int index = _wtoi(option(argc, argv, L"--index").c_str());

    if (command == L"isrunning") {
        // There is no line end, since callers compare the whole output. An instance that does not
        // exist counts as stopped.
        fakePrint(state.running(index) ? "running" : "stopped");
        return 0;
    }
    if (command == L"launch") {
        if (!state.instanceExists(index))
            return 1;
        state.set(FakeState::instance(index), L"running", L"1");
        return 0;
    }
    if (command == L"installapk") {
        if (!hasFlag(argc, argv, L"--wait"))
            return 2;
        std::wstring failure = state.get(L"control", L"installapk.failure");
        // Takes effect before install(), so neither the instance nor its packages change.
        if (!failure.empty()) {
            fakePrint("Failure [" + std::string(failure.begin(), failure.end()) + "]\r\n");
            return 0;
        }
        return install(state, index, option(argc, argv, L"--filename"));
    }
    if (command == L"uninstallapk") {
        std::string package;
        for (wchar_t c : option(argc, argv, L"--packagename"))
            package += static_cast<char>(c);
        std::vector<FakePackage> packages = parsePackages(state.get(FakeState::instance(index), L"packages"));
        std::vector<FakePackage> kept;
        // Keeps the entries with other names. Removing a package that is not installed leaves the
        // same packages and also returns 0.
        for (const FakePackage& p : packages) {
            if (p.name != package)
                kept.push_back(p);
        }
        state.set(FakeState::instance(index), L"packages", joinPackages(kept));
        return 0;
    }
    if (command == L"add") {
        std::wstring instanceName = option(argc, argv, L"--name");
        // The last underscore counts, so a name may contain others: "my_game_4" creates instance
        // 4.
        size_t underscore = instanceName.rfind(L'_');
        if (underscore == std::wstring::npos)
            return 1;
        int newIndex = _wtoi(instanceName.c_str() + underscore + 1);
        // Text that is not a number converts to 0 and is turned away here, as is instance 0, which
        // exists already. Both cases and add.noop return 0 without a message, so the exit code
        // alone does not show that an instance was created.
        if (newIndex <= 0 || state.getInt(L"control", L"add.noop") == 1)
            return 0;
        std::wstring folder = instanceFolder(state, newIndex);
        // CreateDirectoryW makes one level at a time, so the parents are created from the top
        // down. The search starts at 3 to pass over a drive root such as "C:\". For
        // "C:\emu\vms\chengfeng3" the loop makes "C:\emu" and "C:\emu\vms", and the call after it
        // makes the last folder. Levels that exist already simply fail and are ignored.
        for (size_t pos = folder.find(L'\\', 3); pos != std::wstring::npos; pos = folder.find(L'\\', pos + 1))
            CreateDirectoryW(folder.substr(0, pos).c_str(), nullptr);
        CreateDirectoryW(folder.c_str(), nullptr);
        // From here on launch and installapk accept the index. The new instance stays stopped
        // until one of them starts it.
        state.set(FakeState::instance(newIndex), L"exists", L"1");
        state.set(FakeState::instance(newIndex), L"name", instanceName);
        fakePrint("add instance success\n");
        return 0;
    }
    fakePrint("unknown command\n");
    return 2;
}
