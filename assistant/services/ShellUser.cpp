/*
 * Starts a program with the identity of the desktop shell instead of the caller's own.
 * runAsShellUser takes its token from getShellUserToken, which reaches the shell through
 * openShellProcess, and hands it to CreateProcessWithTokenW. All of this depends on the session
 * having a shell window; without one, nothing is started.
 */
#include "assistant/services/ShellUser.h"

#include "utility/log/logger.h"
#include "utility/system/ScopedWin.h"
#include "utility/system/usystem.h"

using utility::logger;
using utility::ScopedHandle;
using utility::ScopedModule;

namespace shelluser {

namespace {

const size_t kMaxCommandLine = 259;

typedef BOOL(WINAPI* CreateProcessWithTokenWFn)(HANDLE, DWORD, LPCWSTR, LPWSTR, DWORD, LPVOID,
                                                 LPCWSTR, LPSTARTUPINFOW, LPPROCESS_INFORMATION);

}  // namespace

// The shell is the process that owns this session's shell window; the first
// process that merely carries the name explorer.exe may belong to another
// user or session.
HANDLE openShellProcess(DWORD access) {
    HWND shell = GetShellWindow();
    if (!shell) {
        // GetShellWindow sets no error of its own, so one is set here for callers that read it.
        SetLastError(ERROR_NOT_FOUND);
        return nullptr;
    }
    DWORD processId = 0;
    GetWindowThreadProcessId(shell, &processId);
    if (!processId)
        return nullptr;
    return OpenProcess(access, FALSE, processId);
}

HANDLE getShellUserToken() {
    ScopedHandle process(openShellProcess(PROCESS_QUERY_INFORMATION));
    if (!process)
        return nullptr;
    HANDLE raw = nullptr;
    if (!OpenProcessToken(process.get(), TOKEN_DUPLICATE, &raw))
        return nullptr;
    ScopedHandle token(raw);
    HANDLE duplicate = nullptr;
    // Starting a process takes a primary token, hence the copy. It stays valid after the shell's
    // own token and process handles are closed on return.
    if (!DuplicateTokenEx(token.get(), TOKEN_ALL_ACCESS, nullptr, SecurityImpersonation,
                          TokenPrimary, &duplicate))
        return nullptr;
    return duplicate;
}

int runAsShellUser(const std::wstring& path, const std::wstring& parameters) {
    std::wstring commandLine = parameters.empty() ? path : path + L" " + parameters;
    if (commandLine.size() > kMaxCommandLine) {
        logger::doLog(logger::kError, L"runAsShellUser: command line too long");
        return -1;
    }

    ScopedHandle token(getShellUserToken());
    if (!token) {
        logger::doLog(logger::kError, L"hPtoken is null");
        return -1;
    }
    ScopedModule advapi(utility::usystem::loadSystemLibrary(L"ADVAPI32.dll"));
    if (!advapi.get()) {
        logger::doLog(logger::kError, L"no ADVAPI32.dll");
        return -1;
    }
    auto createProcessWithToken =
        utility::usystem::procAddress<CreateProcessWithTokenWFn>(advapi.get(), "CreateProcessWithTokenW");
    if (!createProcessWithToken) {
        logger::doLog(logger::kError, L"not find CreateProcessWithTokenW");
        return -1;
    }

    // CreateProcess functions may write into the command line, so it goes into a local array. copy
    // adds no terminator; the zero-filled extra element supplies it, even at the full 259
    // characters.
    wchar_t buffer[kMaxCommandLine + 1] = {};
    commandLine.copy(buffer, kMaxCommandLine);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi = {};
    if (!createProcessWithToken(token.get(), LOGON_WITH_PROFILE, nullptr, buffer, 0, nullptr,
                                nullptr, &si, &pi)) {
        logger::doLog(logger::kError, L"hPtoken is null");
        return -1;
    }
    // Closing these handles does not end the program. Nothing waits for it, so 0 says that it
    // started, not that it succeeded.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return 0;
}

}  // namespace shelluser
