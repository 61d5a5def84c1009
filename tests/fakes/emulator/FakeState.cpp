/*
 * Keeps the state of the fake tools in an ini file beside the running executable and supplies what
 * they share: logging, delays, raw output and recorded APK facts. A FakeState object holds a named
 * mutex for its whole lifetime, so a read followed by a write is one step for the other tools. A
 * tool calls fakeBeginCommand() first, which uses a short-lived FakeState of its own, and then
 * creates the one it works with. Package facts come from recorded aapt text, not from the APK
 * itself.
 */
#include "tests/fakes/emulator/FakeState.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <vector>

#include "tests/support/ParentProcess.h"

namespace {

// ok tells whether the file could be opened, so an empty file counts as found.
std::string readAll(const std::wstring& path, bool& ok) {
    std::string bytes;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ok = h != INVALID_HANDLE_VALUE;
    if (!ok)
        return bytes;
    char buffer[8192];
    DWORD n = 0;
    while (ReadFile(h, buffer, sizeof(buffer), &n, nullptr) && n > 0)
        bytes.append(buffer, n);
    CloseHandle(h);
    return bytes;
}

// Returns the text inside name='...' on the first line that starts with the prefix. For "package:
// name='a.b' versionCode='1'" and "package:" that is a.b. The prefix has to stand at the start of
// the text or right after a line feed, so a match in mid-line is ignored.
std::string attribute(const std::string& output, const std::string& linePrefix) {
    size_t line = output.find("\n" + linePrefix);
    if (output.compare(0, linePrefix.size(), linePrefix) == 0)
        line = 0;
    else if (line != std::string::npos)
        ++line;
    if (line == std::string::npos)
        return std::string();
    size_t start = output.find("name='", line);
    size_t end = output.find('\n', line);
    // A name=' found beyond the line's end belongs to another entry. On a last line without a line
    // feed, end is npos and the test still holds.
    if (start == std::string::npos || start > end)
        return std::string();
    start += 6;
    return output.substr(start, output.find('\'', start) - start);
}

}  // namespace

// The mutex name is fixed, so tools in different folders wait for one another too, although each
// folder has its own ini file.
FakeState::FakeState()
    : mutex_(CreateMutexW(nullptr, FALSE, L"zpfake-emulator-state")), path_(toolDir() + L"fakestate.ini") {
    WaitForSingleObject(mutex_, 10000);
}

FakeState::~FakeState() {
    ReleaseMutex(mutex_);
    CloseHandle(mutex_);
}

std::wstring FakeState::toolDir() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path);
    return dir.substr(0, dir.find_last_of(L"\\/") + 1);
}

// A missing key and an empty value both come back as an empty string, so callers can switch a
// control off by storing an empty value.
std::wstring FakeState::get(const std::wstring& section, const std::wstring& key) const {
    wchar_t value[4096] = {};
    GetPrivateProfileStringW(section.c_str(), key.c_str(), L"", value, 4096, path_.c_str());
    return value;
}

int FakeState::getInt(const std::wstring& section, const std::wstring& key, int fallback) const {
    std::wstring value = get(section, key);
    return value.empty() ? fallback : _wtoi(value.c_str());
}

void FakeState::set(const std::wstring& section, const std::wstring& key, const std::wstring& value) {
    // The path has to be a full one: the profile functions look for a bare file name in the
    // Windows directory.
    WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), path_.c_str());
}

bool FakeState::instanceExists(int index) const {
    // Instance 0 is the main one and needs no entry; others exist once "add" has stored exists=1.
    return index == 0 || getInt(instance(index), L"exists") == 1;
}

bool FakeState::running(int index) const {
    return getInt(instance(index), L"running") == 1;
}

void fakeBeginCommand(const std::wstring& tool, const std::wstring& command, const wchar_t* commandLine) {
    int delay = 0;
    {
        FakeState state;
        std::wstring line = tool + L" " + commandLine + L"\r\n";
        int n = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), nullptr, 0, nullptr,
                                    nullptr);
        std::string bytes(static_cast<size_t>(n), '\0');
        WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), &bytes[0], n, nullptr, nullptr);
        HANDLE log = CreateFileW((FakeState::toolDir() + L"fakecalls.log").c_str(), FILE_APPEND_DATA,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr);
        if (log != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            WriteFile(log, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
            CloseHandle(log);
        }
        // Keeps the caller's process id under the command name; a later run of the same command
        // replaces it.
        state.set(L"parents", command, std::to_wstring(test::parentProcessId()));
        // The two delays add up: delay=200 with delay.launch=1500 sleeps 1700 ms.
        delay = state.getInt(L"control", L"delay") + state.getInt(L"control", L"delay." + command);
    }
    if (delay > 0)
        Sleep(static_cast<DWORD>(delay));
}

void fakePrint(const std::string& text) {
    // In text mode each "\n" would gain a "\r", turning the "\r\n" of the package list into
    // "\r\r\n".
    _setmode(_fileno(stdout), _O_BINARY);
    fwrite(text.data(), 1, text.size(), stdout);
    fflush(stdout);
}

bool fakeBadgingFor(const std::wstring& apkPath, std::string& output) {
    bool ok = false;
    output = readAll(apkPath + L".badging.txt", ok);
    if (ok)
        return true;
    std::wstring name = apkPath.substr(apkPath.find_last_of(L"\\/") + 1);
    // The extension is dropped in either case, so "Game.APK" looks for "Game.txt".
    if (name.size() > 4 && _wcsicmp(name.c_str() + name.size() - 4, L".apk") == 0)
        name.resize(name.size() - 4);
    output = readAll(std::wstring(ZP_FIXTURE_DIR) + L"aapt\\" + name + L".txt", ok);
    return ok;
}

bool fakeApkFacts(const std::wstring& apkPath, std::string& package, std::string& activity) {
    // A recording is found by name alone, so without this check an APK that does not exist could
    // still yield facts.
    if (GetFileAttributesW(apkPath.c_str()) == INVALID_FILE_ATTRIBUTES)
        return false;
    std::string output;
    if (!fakeBadgingFor(apkPath, output))
        return false;
    package = attribute(output, "package:");
    activity = attribute(output, "launchable-activity:");
    // An APK without a launchable activity is accepted, with activity left empty.
    return !package.empty();
}
