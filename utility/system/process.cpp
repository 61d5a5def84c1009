#include "utility/system/process.h"

#include <shellapi.h>

#include <algorithm>
#include <vector>

#include "utility/log/logger.h"
#include "utility/system/ScopedWin.h"
#include "utility/system/usystem.h"

namespace utility {

namespace {

// After the program has ended, a process it started may still hold the
// output pipe (adb leaves its server running that way): read what is already
// there for this long, then stop.
const DWORD kDrainMs = 500;
const DWORD kPollMs = 10;

// Appends what the pipe holds now. False once no writer is left.
bool readAvailable(HANDLE pipe, std::string& output, bool& cut) {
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
        size_t room = process::kMaxCapture - output.size();
        if (n > room)
            cut = true;
        output.append(buffer, std::min<size_t>(n, room));
    }
}

std::vector<wchar_t> writable(const std::wstring& text) {
    std::vector<wchar_t> out(text.begin(), text.end());
    out.push_back(L'\0');
    return out;
}

// The extended start-up attributes: the process to start the program under
// and the one handle it may inherit. No list (get() null) when neither is
// given.
class StartAttributes {
public:
    StartAttributes(HANDLE parent, HANDLE inherited) : parent_(parent), inherited_(inherited) {
        DWORD count = (parent ? 1 : 0) + (inherited ? 1 : 0);
        if (count == 0)
            return;
        ok_ = false;
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, count, 0, &size);
        buffer_.resize(size);
        auto list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buffer_.data());
        if (!InitializeProcThreadAttributeList(list, count, 0, &size))
            return;
        list_ = list;
        ok_ = (!parent || UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_PARENT_PROCESS, &parent_,
                                                    sizeof(parent_), nullptr, nullptr)) &&
              (!inherited || UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &inherited_,
                                                       sizeof(inherited_), nullptr, nullptr));
    }
    ~StartAttributes() {
        if (list_)
            DeleteProcThreadAttributeList(list_);
    }
    StartAttributes(const StartAttributes&) = delete;
    StartAttributes& operator=(const StartAttributes&) = delete;

    bool ok() const { return ok_; }
    LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

private:
    // The list points at these two values until the program has been created.
    HANDLE parent_;
    HANDLE inherited_;
    std::vector<char> buffer_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
    bool ok_ = true;
};

// Starts commandLine as a child of parent, or of this process when parent is
// null; a child of another process takes that process's token. When output
// is given, it becomes the program's standard output and error: a copy of it
// is made inheritable inside the parent, is the only handle the program
// inherits, and is closed there again once the program has been created.
HANDLE startProcess(const std::wstring& commandLine, DWORD flags, WORD show, HANDLE parent, HANDLE output) {
    HANDLE owner = parent ? parent : GetCurrentProcess();
    HANDLE inherited = nullptr;
    if (output && !DuplicateHandle(GetCurrentProcess(), output, owner, &inherited, 0, TRUE, DUPLICATE_SAME_ACCESS))
        return nullptr;
    std::vector<wchar_t> cmd = writable(commandLine);
    STARTUPINFOEXW si = {};
    si.StartupInfo.dwFlags = STARTF_USESHOWWINDOW;
    si.StartupInfo.wShowWindow = show;
    if (inherited) {
        si.StartupInfo.dwFlags |= STARTF_USESTDHANDLES;
        si.StartupInfo.hStdOutput = inherited;
        si.StartupInfo.hStdError = inherited;
    }
    PROCESS_INFORMATION pi = {};
    BOOL started = FALSE;
    {
        StartAttributes attributes(parent, inherited);
        si.lpAttributeList = attributes.get();
        si.StartupInfo.cb = attributes.get() ? sizeof(STARTUPINFOEXW) : sizeof(STARTUPINFOW);
        if (attributes.get())
            flags |= EXTENDED_STARTUPINFO_PRESENT;
        started = attributes.ok() && CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, inherited != nullptr,
                                                    flags, nullptr, nullptr, &si.StartupInfo, &pi);
    }
    DWORD error = GetLastError();
    HANDLE copy = nullptr;
    if (inherited && DuplicateHandle(owner, inherited, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_CLOSE_SOURCE))
        CloseHandle(copy);
    SetLastError(error);
    if (!started)
        return nullptr;
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

}  // namespace

bool process::execute(const std::wstring& commandLine, std::string& output, DWORD timeoutMs) {
    int exitCode = -1;
    return execute(commandLine, output, timeoutMs, exitCode);
}

bool process::execute(const std::wstring& commandLine, std::string& output, DWORD timeoutMs, int& exitCode,
                      HANDLE parent) {
    exitCode = -1;
    logger::doLog(logger::kPerf, L"execute cmdline = [%s]", commandLine.c_str());
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, nullptr, 65536)) {
        logger::doLog(logger::kError, L"execute failed to create pipe, last error = %d", GetLastError());
        return false;
    }
    ScopedHandle pipe(readEnd);
    ScopedHandle child(startProcess(commandLine, CREATE_NO_WINDOW, SW_HIDE, parent, writeEnd));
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
        if (open)
            open = readAvailable(pipe.get(), output, cut);
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeoutMs) {
            logger::doLog(logger::kError, L"execute timeout!!! ended after %d ms", timeoutMs);
            TerminateProcess(child.get(), 1);
            WaitForSingleObject(child.get(), 1000);
            break;
        }
        DWORD wait = open ? kPollMs : timeoutMs - elapsed;
        if (WaitForSingleObject(child.get(), wait) != WAIT_TIMEOUT) {
            ended = true;
            break;
        }
    }

    for (DWORD drainStart = GetTickCount(); open && GetTickCount() - drainStart < kDrainMs;) {
        size_t before = output.size();
        open = readAvailable(pipe.get(), output, cut);
        if (open && output.size() == before)
            Sleep(kPollMs);
    }
    if (cut)
        logger::doLog(logger::kError, L"execute output cut at %d bytes", static_cast<int>(kMaxCapture));
    DWORD code = 0;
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
    std::wstring cmd = L"\"" + file + L"\"";
    if (!param.empty())
        cmd += L" " + param;
    return cmd;
}

HANDLE process::createProcess(const std::wstring& file, const std::wstring& param, bool show, HANDLE parent) {
    logger::doLog(logger::kPerf, L"createProcess filename = [%s], param = [%s], show = %d", file.c_str(), param.c_str(),
                  show);
    HANDLE child = startProcess(commandLine(file, param), CREATE_NEW_CONSOLE, show ? SW_SHOWNORMAL : SW_HIDE, parent,
                                nullptr);
    if (!child) {
        DWORD error = GetLastError();
        logger::doLog(logger::kError, L"createProcess failed!!! lastError = %d", error);
        SetLastError(error);
    }
    return child;
}

bool process::shell(const std::wstring& file, const std::wstring& param, bool runas, bool show) {
    logger::doLog(logger::kPerf, L"shell filename = [%s], param = [%s], runas = %d, show = %d", file.c_str(), param.c_str(),
                  runas, show);
    const wchar_t* verb = runas && usystem::greaterVista() ? L"runas" : L"open";
    HINSTANCE result = ShellExecuteW(nullptr, verb, file.c_str(), param.c_str(), nullptr,
                                     show ? SW_SHOWNORMAL : SW_HIDE);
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
    if (timeoutMs != 0 && child)
        WaitForSingleObject(child.get(), timeoutMs);
    return true;
}

}  // namespace utility
