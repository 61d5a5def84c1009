/*
 * Checks how programs are started, waited for and captured, using zptest_child.exe, which carries
 * out the steps on its command line in order. The plain form of execute takes a file and
 * parameters and answers false when its time runs out, leaving the program alone. The capturing
 * form takes a whole command line, gathers the output in a string and answers true even when its
 * limit cuts the program short. LogWatch supplies the messages logged on failure.
 */
#include <gtest/gtest.h>

#include "tests/support/LogWatch.h"
#include "tests/support/TestSupport.h"
#include "utility/system/ScopedWin.h"
#include "utility/system/process.h"

using utility::process;

namespace {

// The child writes its own command line to the file named by this variable.
const wchar_t kCmdLineVar[] = L"ZPTEST_CHILD_CMDLINE";

class ProcessTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        cmdLineFile_ = dir_ + L"\\cmdline.txt";
        // Child processes inherit the environment, so the variable must be set before one is
        // started and is removed in TearDown for the sake of later tests.
        SetEnvironmentVariableW(kCmdLineVar, cmdLineFile_.c_str());
    }
    void TearDown() override {
        SetEnvironmentVariableW(kCmdLineVar, nullptr);
        TempDirTest::TearDown();
    }

    static std::wstring child() { return test::binDir() + L"zptest_child.exe"; }

    std::wstring cmdLineFile_;
};

TEST_F(ProcessTest, BuildsTheQuotedFileWithOptionalParameters) {
    struct Case {
        const wchar_t* param;
        std::wstring expected;
    } cases[] = {
        {L"", L"\"" + child() + L"\""},
        {L"exit:0 out:\"a b\"", L"\"" + child() + L"\" exit:0 out:\"a b\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.param)));
        // Removes the answer of the previous case, so that a child that wrote nothing cannot pass
        // with an old file.
        DeleteFileW(cmdLineFile_.c_str());
        ASSERT_TRUE(process::execute(child(), c.param, false, 30000));
        // What the started program really received.
        EXPECT_EQ(test::readFile(cmdLineFile_), std::string(c.expected.begin(), c.expected.end()));
    }
}

TEST_F(ProcessTest, DeliversEveryExitCodeWithTrue) {
    for (int code : {0, 1, 42}) {
        test::LogWatch log;
        // A value that no case uses as an exit code, so an output left unset would be noticed. The
        // return value only tells that the program ran, whatever its code.
        int exitCode = -7;
        EXPECT_TRUE(process::execute(child(), L"exit:" + std::to_wstring(code), false, 30000, exitCode))
            << testing::PrintToString(log.messages());
        EXPECT_EQ(code, exitCode);
    }
}

TEST_F(ProcessTest, TimeoutZeroAnswersAtOnceAndLeavesTheProgramRunning) {
    // The marker file appears after the pause only if nothing ended the child.
    std::wstring late = dir_ + L"\\late.txt";
    test::LogWatch log;
    DWORD start = GetTickCount();
    int exitCode = -7;
    EXPECT_FALSE(process::execute(child(), L"sleep:1500 touch:" + late, false, 0, exitCode));
    // The unsigned difference stays right even if the tick counter wraps between the two calls.
    EXPECT_LT(GetTickCount() - start, 1000u);
    // On a timeout there is no exit code yet, and the caller's variable keeps its value.
    EXPECT_EQ(-7, exitCode);
    EXPECT_TRUE(log.has(L"execute timeout!!!"));
    EXPECT_TRUE(test::pumpUntil([&] { return GetFileAttributesW(late.c_str()) != INVALID_FILE_ATTRIBUTES; },
                                10000));
}

TEST_F(ProcessTest, AMissingProgramFails) {
    test::LogWatch log;
    int exitCode = -7;
    EXPECT_FALSE(process::execute(dir_ + L"\\missing.exe", L"", false, 1000, exitCode));
    EXPECT_EQ(-7, exitCode);
    // 2 is ERROR_FILE_NOT_FOUND. The failure is logged twice, once where the process is created
    // and once by execute.
    EXPECT_TRUE(log.has(L"createProcess failed!!! lastError = 2"));
    EXPECT_TRUE(log.has(L"execute failed!!! last error = 2"));

    std::string output = "kept";
    // The capturing form gets a command line and not a file name, so the caller adds the quotes. A
    // failed start leaves the output string untouched.
    EXPECT_FALSE(process::execute(L"\"" + dir_ + L"\\missing.exe\"", output));
    EXPECT_EQ("kept", output);
}

TEST_F(ProcessTest, CaptureCollectsStdoutAndStderrInOrder) {
    std::string output;
    // Both streams end up in one string in the order they were written, and exit code 1 does not
    // turn the result into false.
    ASSERT_TRUE(process::execute(L"\"" + child() + L"\" out:one err:two out:three exit:1", output));
    EXPECT_EQ("onetwothree", output);

    output.clear();
    int exitCode = -7;
    ASSERT_TRUE(process::execute(L"\"" + child() + L"\" out:four exit:3", output, 30000, exitCode));
    EXPECT_EQ("four", output);
    EXPECT_EQ(3, exitCode);
}

TEST_F(ProcessTest, CaptureReturnsWhenAProcessItStartedKeepsTheOutputOpen) {
    std::string output;
    DWORD start = GetTickCount();
    // The spawned process keeps the output open for 8 seconds. Waiting for the end of the output
    // would take that long, so the 5 second bound shows that the child's own end is what counts.
    ASSERT_TRUE(process::execute(L"\"" + child() + L"\" out:before spawn:8000 out:after", output));
    EXPECT_LT(GetTickCount() - start, 5000u);
    EXPECT_EQ("beforeafter", output);
}

TEST_F(ProcessTest, CaptureEndsAProgramPastItsLimitAndKeepsWhatItWrote) {
    std::string output;
    DWORD start = GetTickCount();
    // The limit leaves a loaded machine time to start the child under Wine.
    ASSERT_TRUE(process::execute(L"\"" + child() + L"\" out:partial sleep:30000", output, 3000));
    EXPECT_LT(GetTickCount() - start, 8000u);
    EXPECT_EQ("partial", output);

}

// Started under another process, a program is that process's child, and its
// output, exit code and time limit work as for a child of our own; the
// parent is left holding no more pipe handles than before.
TEST_F(ProcessTest, CaptureUnderAnotherParent) {
    std::wstring before = dir_ + L"\\before.txt";
    std::wstring after = dir_ + L"\\after.txt";
    std::wstring eventName = L"zptest_process_" + std::to_wstring(GetCurrentProcessId());
    // Created before the parent starts, so that the parent finds it by name. It stays unset until
    // both captures are over.
    utility::ScopedHandle go(CreateEventW(nullptr, TRUE, FALSE, eventName.c_str()));
    utility::ScopedHandle parent(process::createProcess(
        child(), L"\"pipes:" + before + L"\" wait:" + eventName + L" \"pipes:" + after + L"\"", false));
    ASSERT_TRUE(parent);
    // The first count must be taken before a pipe end is handed to the parent.
    ASSERT_TRUE(test::pumpUntil([&] { return !test::readFile(before).empty(); }, 30000));

    std::string output;
    int exitCode = -7;
    ASSERT_TRUE(process::execute(L"\"" + child() + L"\" parent out:,done exit:4", output, 30000, exitCode,
                                 parent.get()));
    // The "parent" step prints the id of the process the child sees as its parent, and "out:,done"
    // adds the rest.
    EXPECT_EQ(std::to_string(GetProcessId(parent.get())) + ",done", output);
    EXPECT_EQ(4, exitCode);

    output.clear();
    DWORD start = GetTickCount();
    ASSERT_TRUE(process::execute(L"\"" + child() + L"\" out:partial sleep:30000", output, 3000, exitCode,
                                 parent.get()));
    EXPECT_LT(GetTickCount() - start, 8000u);
    EXPECT_EQ("partial", output);
    // A capture cut off by its limit sets the exit code to -1, which is how the caller can tell it
    // from a normal end, as both answer true.
    EXPECT_EQ(-1, exitCode);

    // Only now does the second count run, so it covers the normal capture as well as the one that
    // was cut off.
    SetEvent(go.get());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(parent.get(), 30000));
    EXPECT_EQ(test::readFile(before), test::readFile(after));
}

TEST_F(ProcessTest, CaptureKeepsAtMostItsLimit) {
    std::string output;
    ASSERT_TRUE(process::execute(L"\"" + child() + L"\" big:5000000 out:tail", output));
    // The child writes five million "x" and then "tail". The string stops at exactly kMaxCapture
    // and holds nothing but "x", so the beginning is kept and the rest dropped without an error.
    ASSERT_EQ(process::kMaxCapture, output.size());
    EXPECT_EQ(std::string::npos, output.find_first_not_of('x'));
}

TEST_F(ProcessTest, ShellExWaitsForTheStartedProgram) {
    std::wstring done = dir_ + L"\\done.txt";
    ASSERT_TRUE(process::shellEx(child(), L"sleep:300 touch:" + done, true, false, 30000));
    // Looked at once, without polling: the file exists at this point only if shellEx waited
    // through the 300 ms sleep.
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(done.c_str()));
}

}  // namespace
