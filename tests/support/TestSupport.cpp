/*
 * Shared helpers for tests: waiting while the message loop runs, temp folders, whole-file reading
 * and writing, and child processes. The waits poll a condition between rounds of message dispatch,
 * so work that arrives as window messages on the calling thread can go on meanwhile. TempDirTest
 * builds on makeTempDir() and removeTree(), giving each test a folder that lives from SetUp() to
 * TearDown(). Failures are mostly reported through return values, such as an empty string or
 * false.
 */
#include "tests/support/TestSupport.h"

#include <ctype.h>
#include <shellapi.h>
#include <stdlib.h>
#include <tlhelp32.h>

#include <vector>

#include "utility/system/ustring.h"

namespace test {

bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        if (done())
            return true;
        // Unsigned subtraction keeps the elapsed time right when the tick count wraps: from
        // 0xFFFFFFF0 to 0x10 is 32 ms. The last call of done catches a condition met just at the
        // deadline.
        if (GetTickCount() - start >= timeoutMs)
            return done();
        // Wakes early for new input but after 10 ms at the latest, since done may depend on
        // something that sends no message, such as a file or another thread.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

void pumpFor(DWORD ms) {
    pumpUntil([] { return false; }, ms);
}

std::vector<std::wstring> threadNames() {
    typedef HRESULT(WINAPI * DescriptionFn)(HANDLE, PWSTR*);
    // Looked up at run time, so the program still starts where the function isn't exported; every
    // name is then empty.
    static const auto description = reinterpret_cast<DescriptionFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernelbase.dll"), "GetThreadDescription")));
    std::vector<std::wstring> names;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        // The thread snapshot covers the whole system, whatever process id is passed, so other
        // processes' threads are filtered out here.
        if (entry.th32OwnerProcessID != GetCurrentProcessId())
            continue;
        HANDLE thread = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ThreadID);
        PWSTR name = nullptr;
        if (thread && description && SUCCEEDED(description(thread, &name)) && name) {
            names.push_back(name);
            LocalFree(name);
        } else {
            // A thread that can't be opened or has no description still gets an entry, so the size
            // of the result is the number of threads found.
            names.push_back(std::wstring());
        }
        if (thread)
            CloseHandle(thread);
    }
    CloseHandle(snapshot);
    return names;
}

std::wstring makeTempDir(const std::wstring& tag) {
    wchar_t base[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, base);
    static unsigned counter = 0;
    std::wstring dir = std::wstring(base) + L"zptest_" + tag + L"_" +
                       std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(++counter);
    // Process ids get reused, so a folder left by an earlier run may already have this name;
    // removing it first makes the new one empty.
    removeTree(dir);
    CreateDirectoryW(dir.c_str(), nullptr);
    return dir;
}

void TempDirTest::SetUp() {
    // Named after the suite so that a folder left behind says whose it is.
    std::wstring tag;
    // Characters other than letters and digits, such as the slash in a parameterized suite's name,
    // become underscores to keep the folder name valid.
    for (const char* c = ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name(); *c; ++c)
        tag += isalnum(static_cast<unsigned char>(*c)) ? static_cast<wchar_t>(*c) : L'_';
    dir_ = makeTempDir(tag);
}

void TempDirTest::TearDown() {
    removeTree(dir_);
}

void removeTree(const std::wstring& path) {
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return;
    std::vector<wchar_t> from(path.begin(), path.end());
    // pFrom is a list of paths ended by an empty one, so the path needs two terminating nulls.
    from.push_back(L'\0');
    from.push_back(L'\0');
    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.data();
    op.fFlags = FOF_NO_UI;
    SHFileOperationW(&op);
}

size_t countOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    // Moves on by one character rather than by the length of what, so "aa" is found twice in
    // "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

std::wstring linuxDirOf(const char* variable) {
    const char* dir = getenv(variable);
    // "/tmp/x" becomes "Z:\tmp\x"; an unset variable leaves just "Z:".
    std::wstring path = L"Z:" + utility::ustring::toWString(dir ? dir : "");
    for (wchar_t& c : path)
        if (c == L'/')
            c = L'\\';
    return path;
}

std::string readFile(const std::wstring& path) {
    // Sharing read, write and delete lets a file be read while another handle still has it open
    // for writing, as a log may be.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return std::string();
    std::string bytes;
    char buffer[65536];
    DWORD n = 0;
    while (ReadFile(h, buffer, sizeof(buffer), &n, nullptr) && n > 0)
        bytes.append(buffer, n);
    CloseHandle(h);
    return bytes;
}

bool writeFile(const std::wstring& path, const std::string& bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD n = 0;
    bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) &&
              n == bytes.size();
    CloseHandle(h);
    return ok;
}

std::wstring binDir() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path);
    // The + 1 keeps the backslash, so callers can append a file name directly.
    return dir.substr(0, dir.find_last_of(L"\\/") + 1);
}

Child::~Child() {
    if (process)
        CloseHandle(process);
}

int Child::wait(DWORD ms) {
    if (WaitForSingleObject(process, ms) != WAIT_OBJECT_0)
        return -1;
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    return static_cast<int>(code);
}

bool startChild(const std::wstring& commandLine, Child& child, const std::wstring& dir) {
    // CreateProcessW may modify the command line in place, so it gets a writable, null-terminated
    // copy.
    std::vector<wchar_t> cmd(commandLine.begin(), commandLine.end());
    cmd.push_back(L'\0');
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        dir.empty() ? nullptr : dir.c_str(), &si, &pi))
        return false;
    // Only the process handle is kept; Child's destructor closes it.
    CloseHandle(pi.hThread);
    child.process = pi.hProcess;
    child.processId = pi.dwProcessId;
    child.threadId = pi.dwThreadId;
    return true;
}

}  // namespace test
