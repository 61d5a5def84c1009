#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace test {

// Runs the main thread's message loop until done answers true or the time is
// up; answers done's last value.
bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs);

// Runs the message loop for the given time.
void pumpFor(DWORD ms);

// The names of this process's threads now (empty for an unnamed one).
std::vector<std::wstring> threadNames();

// A new empty folder below the temp folder, without a trailing backslash.
std::wstring makeTempDir(const std::wstring& tag);
void removeTree(const std::wstring& path);

// A fixture whose every test gets a new empty folder dir_ (named after the
// test suite, without a trailing backslash), removed with its contents after
// the test. Fixtures that set up more call these first.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::wstring dir_;
};

std::string readFile(const std::wstring& path);
// How often what occurs in text, overlapping occurrences included.
size_t countOf(const std::string& text, const std::string& what);
bool writeFile(const std::wstring& path, const std::string& bytes);

// The Linux folder an environment variable names, as Wine shows it on drive
// Z:, without a trailing backslash.
std::wstring linuxDirOf(const char* variable);

// Folder of the test program (and of every built program), with a backslash.
std::wstring binDir();

// A started child process; closing it does not end it.
struct Child {
    HANDLE process = nullptr;
    DWORD processId = 0;
    DWORD threadId = 0;
    ~Child();
    // Waits for the end; answers the exit code, or -1 on timeout.
    int wait(DWORD ms);
};

// Starts commandLine (program path quoted by the caller) with an optional
// working folder.
bool startChild(const std::wstring& commandLine, Child& child, const std::wstring& dir = L"");

}  // namespace test
