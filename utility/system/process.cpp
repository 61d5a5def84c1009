/*
 * Starts programs in three ways: with their output captured through a pipe, directly in a new
 * console, or through the Windows shell. The capture alternates between emptying the pipe and
 * waiting briefly for the process, so that a full pipe cannot stall the program. The direct way
 * builds the command line, creates the process and waits on its handle. The functions share no
 * state except the lock around the start of a capture.
 */
#include "utility/system/process.h"

#include <shellapi.h>

#include <algorithm>
#include <vector>

#include "utility/log/logger.h"
#include "utility/system/ScopedWin.h"
#include "utility/system/usystem.h"
#include "utility/thread/CriticalSection.h"

namespace utility {

namespace {

// After the program has ended, a process it started may still hold the
// output pipe (adb leaves its server running that way): read what is already
// there for this long, then stop.
const DWORD kDrainMs = 500;
// Pause between two looks at the pipe while it is still open.
const DWORD kPollMs = 10;

// Appends what the pipe holds now. False once no writer is left.
bool readAvailable(HANDLE pipe, std::string& output, bool& cut) {
    // ReadFile would block on an empty pipe, so each read is preceded by a peek and asks for no
    // more than is there. The peek fails once the pipe is empty and its last writer has gone,
    // which ends the capture's reading.
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr))
            return false;
        if (available == 0)
            return true;
        char buffer[16384];
        DWORD n = 0;
        DWORD want = std::min<DWORD>(available, sizeof(buffer));
        if (!ReadFile(pipe, buffer, want, &n, nullptr))
            return false;
        // Text already in output counts towards the limit, so it must not exceed kMaxCapture on
        // entry. With room for 1000 bytes and 16384 read, 1000 are kept and the rest dropped;
        // reading goes on so that the program is not blocked.
        size_t room = process::kMaxCapture - output.size();
        if (n > room)
            cut = true;
        output.append(buffer, std::min<size_t>(n, room));
    }
}

// CreateProcessW may change the command line it is given, so it gets a copy of its own, with the
// closing null.
std::vector<wchar_t> writable(const std::wstring& text) {
    std::vector<wchar_t> out(text.begin(), text.end());
    out.push_back(L'\0');
    return out;
}

// Starts commandLine with write as its standard output and error. Only that
// one handle is inheritable, and only while the child is being created:
// the lock keeps two captures from handing each other their pipes.
HANDLE startWithOutput(const std::wstring& commandLine, HANDLE write) {
    static CriticalSection lock;
    std::vector<wchar_t> cmd = writable(commandLine);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    si.hStdOutput = write;
    si.hStdError = write;
    PROCESS_INFORMATION pi = {};
    BOOL started;
    {
        ScopedLock held(lock);
        SetHandleInformation(write, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
        started = CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                 nullptr, &si, &pi);
        // Clearing the inherit flag could overwrite the error of CreateProcessW, which the caller
        // logs.
        DWORD error = GetLastError();
        SetHandleInformation(write, HANDLE_FLAG_INHERIT, 0);
        SetLastError(error);
    }
    if (!started)
        return nullptr;
    // Closing the thread handle does not affect the running program; the process handle passes to
    // the caller.
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

}  // namespace

// Drops the exit code, so the caller cannot tell a program that was ended for its timeout from one
// that finished.
bool process::execute(const std::wstring& commandLine, std::string& output, DWORD timeoutMs) {
    int exitCode = -1;
    return execute(commandLine, output, timeoutMs, exitCode);
}

bool process::execute(const std::wstring& commandLine, std::string& output, DWORD timeoutMs, int& exitCode) {
    exitCode = -1;
    logger::doLog(logger::kPerf, L"execute cmdline = [%s]", commandLine.c_str());
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, nullptr, 65536)) {
        logger::doLog(logger::kError, L"execute failed to create pipe, last error = %d", GetLastError());
        return false;
    }
    ScopedHandle pipe(readEnd);
    ScopedHandle child(startWithOutput(commandLine, writeEnd));
    // Kept before CloseHandle can change it.
    DWORD error = GetLastError();
    CloseHandle(writeEnd);  // only the child writes now: its end is our end of file
    if (!child) {
        logger::doLog(logger::kError, L"execute failed!!! last error = %d", error);
        return false;
    }

    bool cut = false;
    bool open = true;
    bool ended = false;
    DWORD start = GetTickCount();
    for (;;) {
        // Emptied before every wait: a program that fills the pipe stops in its write until
        // someone reads.
        if (open)
            open = readAvailable(pipe.get(), output, cut);
        // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
        // is 32 ms. A timeoutMs of 0 ends the program after the first read.
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeoutMs) {
            logger::doLog(logger::kError, L"execute timeout!!! ended after %d ms", timeoutMs);
            TerminateProcess(child.get(), 1);
            // TerminateProcess only asks for the end, so the process gets up to a second to be
            // gone.
            WaitForSingleObject(child.get(), 1000);
            break;
        }
        // A program may close its output and run on. There is nothing left to poll then, and one
        // wait covers the remaining time, which is above 0 after the check before.
        DWORD wait = open ? kPollMs : timeoutMs - elapsed;
        if (WaitForSingleObject(child.get(), wait) != WAIT_TIMEOUT) {
            ended = true;
            break;
        }
    }

    // Picks up what was written between the last read and the end of the process. It is skipped
    // when the pipe has already closed, stops early when the last writer goes, and sleeps only
    // when a round brought nothing new.
    for (DWORD drainStart = GetTickCount(); open && GetTickCount() - drainStart < kDrainMs;) {
        size_t before = output.size();
        open = readAvailable(pipe.get(), output, cut);
        if (open && output.size() == before)
            Sleep(kPollMs);
    }
    if (cut)
        logger::doLog(logger::kError, L"execute output cut at %d bytes", static_cast<int>(kMaxCapture));
    DWORD code = 0;
    // After a timeout exitCode keeps its -1, although the result is still true because the program
    // did start.
    if (ended && GetExitCodeProcess(child.get(), &code))
        exitCode = static_cast<int>(code);
    return true;
}

bool process::execute(const std::wstring& file, const std::wstring& param, bool show, DWORD timeoutMs) {
    int exitCode = 0;
    return execute(file, param, show, timeoutMs, exitCode);
}

bool process::execute(const std::wstring& file, const std::wstring& param, bool show, DWORD timeoutMs,
                      int& exitCode) {
    logger::doLog(logger::kPerf, L"execute filename = [%s], param = [%s], show = %d, timeout = %d", file.c_str(),
                  param.c_str(), show, timeoutMs);
    ScopedHandle child(createProcess(file, param, show));
    if (!child) {
        logger::doLog(logger::kError, L"execute failed!!! last error = %d", GetLastError());
        return false;
    }
    // Unlike the capture, a timeout here leaves the program running and only gives up the handle.
    // With 0 the wait returns at once, so the answer is false unless the program has already
    // ended. exitCode is left alone on every false result.
    DWORD waited = WaitForSingleObject(child.get(), timeoutMs);
    if (waited == WAIT_TIMEOUT) {
        logger::doLog(logger::kError, L"execute timeout!!!");
        return false;
    }
    if (waited != WAIT_OBJECT_0) {
        logger::doLog(logger::kError, L"execute failed!!!");
        return false;
    }
    DWORD code = static_cast<DWORD>(-1);
    GetExitCodeProcess(child.get(), &code);
    exitCode = static_cast<int>(code);
    logger::doLog(logger::kPerf, L"execute exitcode = %d lastError = %d", exitCode, GetLastError());
    return true;
}

std::wstring process::commandLine(const std::wstring& file, const std::wstring& param) {
    // Without the quotes, C:\Program Files\a.exe would first be tried as C:\Program.exe.
    std::wstring cmd = L"\"" + file + L"\"";
    if (!param.empty())
        cmd += L" " + param;
    return cmd;
}

HANDLE process::createProcess(const std::wstring& file, const std::wstring& param, bool show) {
    logger::doLog(logger::kPerf, L"createProcess filename = [%s], param = [%s], show = %d", file.c_str(), param.c_str(),
                  show);
    std::vector<wchar_t> cmd = writable(commandLine(file, param));
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = show ? SW_SHOWNORMAL : SW_HIDE;
    PROCESS_INFORMATION pi = {};
    // No handles are inherited, so a program started here during a capture cannot get hold of that
    // capture's pipe and keep it open.
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr, nullptr,
                        &si, &pi)) {
        // Logging may change the last error; it is put back because execute logs it again.
        DWORD error = GetLastError();
        logger::doLog(logger::kError, L"createProcess failed!!! lastError = %d", error);
        SetLastError(error);
        return nullptr;
    }
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

bool process::shell(const std::wstring& file, const std::wstring& param, bool runas, bool show) {
    logger::doLog(logger::kPerf, L"shell filename = [%s], param = [%s], runas = %d, show = %d", file.c_str(), param.c_str(),
                  runas, show);
    // Before Vista there is no elevation to ask for, so the program is simply opened.
    const wchar_t* verb = runas && usystem::greaterVista() ? L"runas" : L"open";
    HINSTANCE result = ShellExecuteW(nullptr, verb, file.c_str(), param.c_str(), nullptr,
                                     show ? SW_SHOWNORMAL : SW_HIDE);
    // ShellExecuteW reports success by a value above 32; it is not a real module handle.
    if (reinterpret_cast<INT_PTR>(result) <= 32) {
        logger::doLog(logger::kError, L"shellEx failed!!! lastError = %d", GetLastError());
        return false;
    }
    return true;
}

bool process::shellEx(const std::wstring& file, const std::wstring& param, bool runas, bool show,
                      DWORD timeoutMs) {
    logger::doLog(logger::kPerf, L"shellEx filename = [%s], param = [%s], runas = %d, show = %d, timeout = %d",
                  file.c_str(), param.c_str(), runas, show, timeoutMs);
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    // The first flag asks for the process handle needed for the wait, the second keeps the shell
    // from showing its own error boxes.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = runas && usystem::greaterVista() ? L"runas" : L"open";
    info.lpFile = file.c_str();
    info.lpParameters = param.c_str();
    info.nShow = show ? SW_SHOWNORMAL : SW_HIDE;
    if (!ShellExecuteExW(&info)) {
        logger::doLog(logger::kError, L"shellEx failed!!! lastError = %d", GetLastError());
        return false;
    }
    ScopedHandle child(info.hProcess);
    // The shell can succeed without giving a process, as when a running program takes over the
    // document; there is nothing to wait for then. The result of the wait is not looked at: true
    // means started, not ended.
    if (timeoutMs != 0 && child)
        WaitForSingleObject(child.get(), timeoutMs);
    return true;
}

}  // namespace utility
