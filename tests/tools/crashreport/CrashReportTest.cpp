// The crash reporter in a program that crashes (zptest_crasher): its report is
// read back here with a reader of the minidump format of our own.
#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

#include <cstddef>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TestSupport.h"
#include "utility/system/ufile.h"

namespace {

const int kAccessViolation = static_cast<int>(0xC0000005);
const wchar_t kCrasher[] = L"zptest_crasher.exe";

// A minidump as the format's public description lays it out: a header, a
// directory of streams, and streams that point to their data by file offset.
class Minidump {
public:
    explicit Minidump(std::string bytes) : bytes_(std::move(bytes)) {}

    bool valid() const { return bytes_.size() >= 32 && u32(0) == 0x504D444D && (u32(4) & 0xFFFF) == 0xA793; }

    // The offset of the stream of the given type, or 0 without one.
    uint32_t stream(uint32_t type) const {
        const uint32_t count = u32(8), directory = u32(12);
        for (uint32_t i = 0; i < count; ++i) {
            if (u32(directory + i * 12) == type)
                return u32(directory + i * 12 + 8);
        }
        return 0;
    }

    uint32_t u32(size_t at) const { return read<uint32_t>(at); }
    uint64_t u64(size_t at) const { return read<uint64_t>(at); }

    // A MINIDUMP_STRING: its length in bytes, then UTF-16 text.
    std::wstring text(size_t at) const {
        const uint32_t length = u32(at);
        if (at + 4 + length > bytes_.size())
            return std::wstring();
        std::wstring s(length / 2, L'\0');
        std::memcpy(&s[0], bytes_.data() + at + 4, length);
        return s;
    }

private:
    template <class T>
    T read(size_t at) const {
        T value = 0;
        if (at + sizeof(T) <= bytes_.size())
            std::memcpy(&value, bytes_.data() + at, sizeof(T));
        return value;
    }

    std::string bytes_;
};

const uint32_t kThreadListStream = 3;
const uint32_t kModuleListStream = 4;
const uint32_t kExceptionStream = 6;

std::vector<std::wstring> filesIn(const std::wstring& dir, const std::wstring& pattern) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((dir + L"\\" + pattern).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        names.push_back(data.cFileName);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool crasherRunning() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    bool found = false;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry))
        found = _wcsicmp(entry.szExeFile, kCrasher) == 0;
    CloseHandle(snapshot);
    return found;
}

struct WindowSearch {
    DWORD processId;
    HWND window;
};

// Enumeration callbacks need the system's calling convention, which a lambda
// lacks on i686.
BOOL CALLBACK matchVisibleWindow(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<WindowSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId && IsWindowVisible(window))
        search->window = window;
    return !search->window;
}

BOOL CALLBACK appendText(HWND child, LPARAM param) {
    wchar_t buffer[1024] = {};
    GetWindowTextW(child, buffer, 1024);
    *reinterpret_cast<std::wstring*>(param) += std::wstring(buffer) + L"\n";
    return TRUE;
}

// The visible window of the process, or null.
HWND windowOf(DWORD processId) {
    WindowSearch search = {processId, nullptr};
    EnumWindows(matchVisibleWindow, reinterpret_cast<LPARAM>(&search));
    return search.window;
}

// The texts of a message box's controls, one a line.
std::wstring textsOf(HWND box) {
    std::wstring text;
    EnumChildWindows(box, appendText, reinterpret_cast<LPARAM>(&text));
    return text;
}

// Under Wine a dump takes its dbghelp a minute or more on a busy machine.
const DWORD kCrashTimeout = 240000;

// The crasher with the reporter beside it, in a folder of its own; the crash
// folder and the crasher's log start empty.
class CrashReportTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        crashDir_ = utility::ufile::appdataDir() + L"\\Morlex2\\crash";
        test::removeTree(crashDir_);
        DeleteFileW((utility::ufile::appdataDir() + L"\\Morlex2\\log\\zptest_crasher.log").c_str());
        for (const wchar_t* name : {kCrasher, L"zputility.dll"})
            ASSERT_TRUE(CopyFileW((test::binDir() + name).c_str(), (dir_ + L"\\" + name).c_str(), FALSE));
        ASSERT_TRUE(CopyFileW((test::binDir() + L"..\\crashreport\\crashreport.dll").c_str(),
                              (dir_ + L"\\crashreport.dll").c_str(), FALSE));
        runs_ = dir_ + L"\\runs.txt";
        SetEnvironmentVariableW(L"ZPTEST_CRASH_RUNS", runs_.c_str());
    }
    void TearDown() override {
        for (const wchar_t* name : {L"ZPTEST_CRASH_RUNS", L"ZPTEST_CRASH_UI", L"ZPTEST_CRASH_RESTART"})
            SetEnvironmentVariableW(name, nullptr);
        test::removeTree(crashDir_);
        TempDirTest::TearDown();
    }

    bool startCrasher(test::Child& child) { return test::startChild(L"\"" + dir_ + L"\\" + kCrasher + L"\"", child); }

    // Lines "PID TID", one per run.
    std::vector<std::string> runs() { return linesOf(test::readFile(runs_)); }

    std::vector<std::wstring> reports(const wchar_t* extension) {
        return filesIn(crashDir_, std::wstring(L"zptest_crasher_*") + extension);
    }

    std::wstring crashDir_;
    std::wstring runs_;
};

// Reports planted before the crash: the one written must join the ten newest
// of the last 30 days, the others go; other files in the folder stay.
TEST_F(CrashReportTest, LeavesADumpOfTheFaultAndTheLogsLastLinesAndKeepsTenReports) {
    ASSERT_TRUE(utility::ufile::makeDir(crashDir_));
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const ULONGLONG day = 24ULL * 3600 * 10000000;
    const ULONGLONG nowTicks = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    // Name and age in days: the names sort differently from the ages.
    const std::vector<std::pair<std::wstring, int>> planted = {
        {L"a_old", 40}, {L"b_old", 31}, {L"c_10", 10}, {L"d_1", 1}, {L"e_2", 2}, {L"f_3", 3},
        {L"g_4", 4},    {L"h_5", 5},    {L"i_6", 6},   {L"j_7", 7}, {L"k_8", 8}, {L"l_9", 9},
    };
    for (const auto& report : planted) {
        for (const wchar_t* extension : {L".dmp", L".log"}) {
            const std::wstring path = crashDir_ + L"\\" + report.first + extension;
            ASSERT_TRUE(test::writeFile(path, "x"));
            const ULONGLONG ticks = nowTicks - report.second * day;
            FILETIME time = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
            HANDLE h = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &time));
            CloseHandle(h);
        }
    }
    ASSERT_TRUE(test::writeFile(crashDir_ + L"\\notes.txt", "kept"));

    test::Child crasher;
    ASSERT_TRUE(startCrasher(crasher));
    ASSERT_EQ(kAccessViolation, crasher.wait(kCrashTimeout));

    const std::vector<std::wstring> dumps = reports(L".dmp");
    ASSERT_EQ(1u, dumps.size());
    const std::wstring stem = dumps[0].substr(0, dumps[0].size() - 4);
    Minidump dump(test::readFile(crashDir_ + L"\\" + dumps[0]));
    ASSERT_TRUE(dump.valid());
    const std::vector<std::string> run = runs();
    ASSERT_EQ(1u, run.size());
    const uint32_t faultingThread = std::stoul(run[0].substr(run[0].find(' ') + 1));

    // The fault: a write to address 0, in the crasher's main thread.
    const uint32_t exception = dump.stream(kExceptionStream);
    ASSERT_NE(0u, exception);
    EXPECT_EQ(faultingThread, dump.u32(exception));
    EXPECT_EQ(0xC0000005u, dump.u32(exception + 8));
    const uint64_t address = dump.u64(exception + 24);
    ASSERT_EQ(2u, dump.u32(exception + 32));
    EXPECT_EQ(1u, dump.u64(exception + 40)) << "a write";
    EXPECT_EQ(0u, dump.u64(exception + 48)) << "to address 0";

    // The faulting thread's state stands at the faulting instruction.
    const uint32_t contextSize = dump.u32(exception + 160), context = dump.u32(exception + 164);
    ASSERT_GE(contextSize, sizeof(CONTEXT));
#ifdef _WIN64
    EXPECT_EQ(address, dump.u64(context + offsetof(CONTEXT, Rip)));
#else
    EXPECT_EQ(address, dump.u32(context + offsetof(CONTEXT, Eip)));
#endif

    // The address lies inside the crasher's image.
    const uint32_t modules = dump.stream(kModuleListStream);
    ASSERT_NE(0u, modules);
    std::set<std::wstring> names;
    bool inCrasher = false;
    for (uint32_t i = 0, n = dump.u32(modules); i < n; ++i) {
        const size_t module = modules + 4 + i * 108;
        const std::wstring path = dump.text(dump.u32(module + 20));
        const std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
        names.insert(name);
        const uint64_t base = dump.u64(module);
        if (_wcsicmp(name.c_str(), kCrasher) == 0)
            inCrasher = address >= base && address < base + dump.u32(module + 8);
    }
    EXPECT_TRUE(inCrasher) << "exception address " << address;
    EXPECT_EQ(1u, names.count(L"crashreport.dll"));

    // Every thread with its stack; the faulting one among them.
    const uint32_t threads = dump.stream(kThreadListStream);
    ASSERT_NE(0u, threads);
    bool faultingListed = false;
    for (uint32_t i = 0, n = dump.u32(threads); i < n; ++i) {
        const size_t thread = threads + 4 + i * 48;
        EXPECT_GT(dump.u32(thread + 32), 0u) << "stack of thread " << dump.u32(thread);
        faultingListed = faultingListed || dump.u32(thread) == faultingThread;
    }
    EXPECT_TRUE(faultingListed);

    // Beside the dump: the log's last 200 lines, as the log has them.
    const std::string copy = test::readFile(crashDir_ + L"\\" + stem + L".log");
    ASSERT_GE(copy.size(), 2u);
    EXPECT_EQ("\xFF\xFE", copy.substr(0, 2));
    std::wstring text(reinterpret_cast<const wchar_t*>(copy.data() + 2), (copy.size() - 2) / 2);
    std::vector<std::wstring> lines;
    for (size_t at = 0, end; (end = text.find(L"\r\n", at)) != std::wstring::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    ASSERT_EQ(200u, lines.size());
    EXPECT_NE(std::wstring::npos, lines.front().find(L"[Perf   ]\tline 101")) << lines.front();
    EXPECT_NE(std::wstring::npos, lines.back().find(L"[Perf   ]\tline 300")) << lines.back();
    EXPECT_EQ(text.size(), text.rfind(L"\r\n") + 2) << "whole lines only";

    std::set<std::wstring> left;
    for (const std::wstring& name : filesIn(crashDir_, L"*.*"))
        left.insert(name);
    std::set<std::wstring> expected = {L".", L"..", L"notes.txt", L"lastcrash", stem + L".dmp", stem + L".log"};
    for (const auto& report : planted) {
        if (report.second < 10) {
            expected.insert(report.first + L".dmp");
            expected.insert(report.first + L".log");
        }
    }
    EXPECT_EQ(expected, left);
}

// The notice says what happened and where the report is; the program comes
// back once, and its second crash within the minute ends it for good.
TEST_F(CrashReportTest, TellsTheUserAndRestartsTheProgramOnceNotInALoop) {
    SetEnvironmentVariableW(L"ZPTEST_CRASH_UI", L"1");
    SetEnvironmentVariableW(L"ZPTEST_CRASH_RESTART", L"1");
    test::Child crasher;
    ASSERT_TRUE(startCrasher(crasher));
    HWND box = nullptr;
    ASSERT_TRUE(test::pumpUntil([&] { return (box = windowOf(crasher.processId)) != nullptr; }, kCrashTimeout));
    std::wstring text = textsOf(box);
    std::vector<std::wstring> dumps = reports(L".dmp");
    ASSERT_EQ(1u, dumps.size()) << "written before the notice";
    EXPECT_NE(std::wstring::npos, text.find(L"0xC0000005")) << text;
    EXPECT_NE(std::wstring::npos, text.find(L"zptest_crasher.exe+0x")) << text;
    EXPECT_NE(std::wstring::npos, text.find(crashDir_ + L"\\" + dumps[0])) << text;
    EXPECT_NE(std::wstring::npos, text.find(L"程序将自动重新启动。")) << text;

    // The copy starts once the notice is closed and the crashed one has ended.
    EXPECT_EQ(-1, crasher.wait(300));
    EXPECT_EQ(1u, runs().size());
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_EQ(kAccessViolation, crasher.wait(60000));
    ASSERT_TRUE(test::pumpUntil([this] { return runs().size() >= 2; }, 60000));
    const std::string second = runs()[1];
    test::Child restarted;
    restarted.processId = std::stoul(second.substr(0, second.find(' ')));
    restarted.process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, restarted.processId);
    ASSERT_NE(nullptr, restarted.process) << "the copy waits in its notice";

    ASSERT_TRUE(test::pumpUntil([&] { return (box = windowOf(restarted.processId)) != nullptr; }, kCrashTimeout));
    text = textsOf(box);
    EXPECT_NE(std::wstring::npos, text.find(L"0xC0000005")) << text;
    EXPECT_EQ(std::wstring::npos, text.find(L"重新启动")) << text;
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(kAccessViolation, restarted.wait(60000));

    // A third copy would have been started before the second ended.
    EXPECT_FALSE(crasherRunning());
    EXPECT_EQ(2u, runs().size());
    EXPECT_EQ(2u, reports(L".dmp").size());
}

}  // namespace
