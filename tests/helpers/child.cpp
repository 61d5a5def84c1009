// A stand-in child process for the system helper tests. Runs its arguments
// as actions, in order:
//   out:TEXT          writes TEXT to standard output
//   err:TEXT          writes TEXT to standard error
//   big:N             writes N bytes "x" to standard output
//   sleep:MS          sleeps
//   spawn:MS          starts a copy of itself that inherits the standard
//                     handles and sleeps MS (a server left running), no wait
//   touch:PATH        creates the empty file PATH
//   mutex:NAME        exit code 0 when it created the mutex NAME first, 1 when
//                     the mutex already existed (usystem::createMutex)
//   post:NAME,M,W,L   posts message M with W and L to the channel NAME;
//                     exit code 1 when there is no such channel
//   wait:NAME         waits up to a minute for the named event NAME
//   pipes:PATH        writes the number of pipe handles it holds to PATH
//   parent            writes the id of the process that started it
//   shell:MS          registers a window of its own as the session's shell
//                     window and keeps it for MS; exit code 1 when it can't
//   version           writes usystem's view of Windows: "NAME vista=0|1 win8=0|1"
//   exit:N            ends with exit code N
// With ZPTEST_CHILD_CMDLINE set, it first writes its own command line (UTF-8)
// to the file that variable names.
#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/ParentProcess.h"
#include "utility/system/WindowIPC.h"
#include "utility/system/ustring.h"
#include "utility/system/usystem.h"

namespace {

void writeTo(DWORD which, const std::string& bytes) {
    DWORD n = 0;
    WriteFile(GetStdHandle(which), bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
}

void writeFile(const std::wstring& path, const std::string& bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD n = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    CloseHandle(h);
}

bool spawn(const std::wstring& ms) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring text = L"\"" + std::wstring(self) + L"\" sleep:" + ms;
    std::vector<wchar_t> cmd(text.begin(), text.end());
    cmd.push_back(L'\0');
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi))
        return false;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}

int pipeHandles() {
    int count = 0;
    for (ULONG_PTR value = 4; value < 65536; value += 4) {
        if (GetFileType(reinterpret_cast<HANDLE>(value)) == FILE_TYPE_PIPE)
            ++count;
    }
    return count;
}

// Plays the desktop shell: the owner of the session's shell window.
bool playShell(DWORD ms) {
    typedef BOOL(WINAPI * SetShellWindowFn)(HWND);
    auto setShellWindow =
        utility::usystem::procAddress<SetShellWindowFn>(GetModuleHandleW(L"user32.dll"), "SetShellWindow");
    HWND window = CreateWindowExW(0, L"STATIC", L"shell", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (!window || !setShellWindow || !setShellWindow(window))
        return false;
    for (DWORD start = GetTickCount(); GetTickCount() - start < ms; Sleep(10)) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    DestroyWindow(window);
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    wchar_t cmdLineFile[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"ZPTEST_CHILD_CMDLINE", cmdLineFile, MAX_PATH))
        writeFile(cmdLineFile, utility::ustring::toUtf8(GetCommandLineW()));
    int code = 0;
    for (int i = 1; i < argc; ++i) {
        std::wstring action = argv[i];
        size_t colon = action.find(L':');
        std::wstring verb = action.substr(0, colon);
        std::wstring arg = colon == std::wstring::npos ? L"" : action.substr(colon + 1);
        if (verb == L"out") {
            writeTo(STD_OUTPUT_HANDLE, utility::ustring::toUtf8(arg));
        } else if (verb == L"err") {
            writeTo(STD_ERROR_HANDLE, utility::ustring::toUtf8(arg));
        } else if (verb == L"big") {
            writeTo(STD_OUTPUT_HANDLE, std::string(_wtoi(arg.c_str()), 'x'));
        } else if (verb == L"sleep") {
            Sleep(_wtoi(arg.c_str()));
        } else if (verb == L"spawn") {
            if (!spawn(arg))
                return 3;
        } else if (verb == L"touch") {
            writeFile(arg, std::string());
        } else if (verb == L"mutex") {
            HANDLE mutex = utility::usystem::createMutex(arg, false, true);
            code = mutex ? 0 : 1;
            if (mutex)
                CloseHandle(mutex);
        } else if (verb == L"post") {
            std::vector<std::wstring> parts;
            utility::ustring::split(parts, arg, L",");
            if (parts.size() != 4)
                return 2;
            utility::WindowIPC ipc;
            if (!ipc.open(parts[0]))
                return 1;
            ipc.post(_wtoi(parts[1].c_str()), _wtoi(parts[2].c_str()), _wtol(parts[3].c_str()));
        } else if (verb == L"wait") {
            HANDLE event = OpenEventW(SYNCHRONIZE, FALSE, arg.c_str());
            if (!event || WaitForSingleObject(event, 60000) != WAIT_OBJECT_0)
                return 2;
            CloseHandle(event);
        } else if (verb == L"pipes") {
            writeFile(arg, std::to_string(pipeHandles()));
        } else if (verb == L"parent") {
            writeTo(STD_OUTPUT_HANDLE, std::to_string(test::parentProcessId()));
        } else if (verb == L"shell") {
            if (!playShell(_wtoi(arg.c_str())))
                return 1;
        } else if (verb == L"version") {
            std::string text = utility::ustring::toUtf8(utility::usystem::getSystemVersion()) +
                               " vista=" + (utility::usystem::greaterVista() ? "1" : "0") +
                               " win8=" + (utility::usystem::greaterWin8() ? "1" : "0");
            writeTo(STD_OUTPUT_HANDLE, text);
        } else if (verb == L"exit") {
            code = _wtoi(arg.c_str());
        } else {
            return 2;
        }
    }
    return code;
}
