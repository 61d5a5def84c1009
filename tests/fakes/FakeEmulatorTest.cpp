/*
 * Runs the fake emulator tools and the fake aapt as real child processes and compares exit codes,
 * output, registry values and files with what callers rely on. run() starts one command line and
 * gathers its result; the FakeTools fixture installs a fake emulator in a temporary folder and
 * wraps run() for its console tool and its adb. The tools keep their state beside themselves, so
 * the steps of a test build on one another: an instance has to be launched before adb reaches it,
 * and a control value stays in force until it is changed.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "tests/fakes/FakeEmulator.h"
#include "tests/support/TestSupport.h"

namespace {

// File names are appended directly, as in kFixtures + L"apk\\...", so the macro must end in a
// separator.
const std::wstring kFixtures = ZP_FIXTURE_DIR;

struct ToolRun {
    // Stays -1 when the pipe or the process could not be created.
    int code = -1;
    std::string output;  // standard output and standard error together
    // Counted from just before the process is created, so a tool's own sleep is included.
    DWORD ms = 0;
};

// Reads the child's output to its end first and waits for the exit second. The other way round, a
// child that fills the pipe would block in its write and never exit. The child inherits this
// process's environment, which is how variables set by a test reach a tool.
ToolRun run(const std::wstring& commandLine) {
    ToolRun result;
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &sa, 0))
        return result;
    // Both pipe ends were created inheritable; this takes the flag off the read end, so the child
    // receives just the end it writes to.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = writeEnd;
    si.hStdError = writeEnd;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi = {};
    // CreateProcessW may write into the command line buffer, so it gets a copy that can be
    // modified.
    std::wstring line = commandLine;
    DWORD start = GetTickCount();
    BOOL started = CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    // ReadFile reports the end of the pipe once the last write handle is closed. With this one
    // still open, the loop below would hang after the child has ended.
    CloseHandle(writeEnd);
    if (started) {
        char buffer[1024];
        DWORD n = 0;
        while (ReadFile(readEnd, buffer, sizeof(buffer), &n, nullptr) && n > 0)
            result.output.append(buffer, n);
        WaitForSingleObject(pi.hProcess, 30000);
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        result.code = static_cast<int>(code);
        result.ms = GetTickCount() - start;
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    CloseHandle(readEnd);
    return result;
}

// Reports failures as marker texts, so one string comparison can tell a missing key from a missing
// value.
std::string readValue(const wchar_t* key, const char* name) {
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, 0x20119, &h) != ERROR_SUCCESS)
        return "<no key>";
    char value[MAX_PATH] = {};
    DWORD size = sizeof(value);
    LONG status = RegQueryValueExA(h, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(h);
    return status == ERROR_SUCCESS ? value : "<no value>";
}

bool exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// readValue() gets registry text in the ANSI code page, so an expected path has to be converted to
// it before the two are compared.
std::string ansi(const std::wstring& text) {
    char buffer[MAX_PATH] = {};
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, buffer, MAX_PATH, nullptr, nullptr);
    return buffer;
}

TEST(FakeEmulator, InstallerRegistersEachInstallationKind) {
    const wchar_t kFirst[] = L"Software\\Morlex\\zpplayer";
    const wchar_t kSecond[] = L"Software\\Morlex2\\zpplayer";
    struct Case {
        const wchar_t* kind;
        const wchar_t* key;
        const wchar_t* otherKey;
        const char* version;
        bool ktconsole;
    };
    // The order matters. From "one" to "two" the key changes, so the otherKey check shows that the
    // earlier registration is gone; from "two" to "twoex" the key stays and its version must move
    // from 2.0.35 to 2.1.0.
    const Case cases[] = {
        {L"one", kFirst, kSecond, "1.5.2", false},
        {L"two", kSecond, kFirst, "2.0.35", false},
        {L"twoex", kSecond, kFirst, "2.1.0", true},
    };
    std::wstring base = test::makeTempDir(L"fake_kinds");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::wstring dir = base + L"\\Morlex Player " + c.kind;
        ASSERT_TRUE(test::installFakeEmulator(c.kind, dir));
        EXPECT_EQ(readValue(c.key, "InstallDir"), ansi(dir));
        EXPECT_EQ(readValue(c.key, "Version"), c.version);
        EXPECT_EQ(readValue(c.otherKey, "InstallDir"), "<no key>");
        for (const wchar_t* file : {L"zpplayer.exe", L"adb.exe", L"zpconsole.exe"})
            EXPECT_TRUE(exists(dir + L"\\" + file)) << file;
        EXPECT_EQ(exists(dir + L"\\ktconsole.exe"), c.ktconsole);
    }
    ASSERT_TRUE(test::removeFakeEmulator());
    EXPECT_EQ(readValue(kFirst, "InstallDir"), "<no key>");
    EXPECT_EQ(readValue(kSecond, "InstallDir"), "<no key>");

    // ToolRun the way the assistant runs it, told by the environment what to be.
    std::wstring dir = base + L"\\from installer";
    SetEnvironmentVariableW(L"ZP_FAKE_PLAYER_DIR", dir.c_str());
    SetEnvironmentVariableW(L"ZP_FAKE_PLAYER_KIND", L"two");
    EXPECT_EQ(run(L"\"" + test::fakeEmulatorBuildDir() + L"zpplayer_install.exe\" -silence -assistant -openid=230").code, 0);
    EXPECT_EQ(readValue(kSecond, "InstallDir"), ansi(dir));
    // Folder and kind are still set, so this run differs from the previous one just by the
    // requested exit code.
    SetEnvironmentVariableW(L"ZP_FAKE_INSTALLER_EXIT", L"7");
    EXPECT_EQ(run(L"\"" + test::fakeEmulatorBuildDir() + L"zpplayer_install.exe\" -silence -assistant -openid=230").code, 7);
    // Children started by later tests in this process would inherit these variables; a null value
    // deletes them.
    for (const wchar_t* name : {L"ZP_FAKE_PLAYER_DIR", L"ZP_FAKE_PLAYER_KIND", L"ZP_FAKE_INSTALLER_EXIT"})
        SetEnvironmentVariableW(name, nullptr);
    test::removeFakeEmulator();
    test::removeTree(base);
}

class FakeTools : public test::TempDirTest {
protected:
    // The base class runs first because dir_ is used right after it. The kind is "twoex", the one
    // in the table above that comes with ktconsole.exe, which console() needs.
    void SetUp() override {
        TempDirTest::SetUp();
        emuDir_ = dir_ + L"\\Morlex Player";
        ASSERT_TRUE(test::installFakeEmulator(L"twoex", emuDir_));
        // The space in the folder name makes the install commands depend on correct quoting. The
        // file keeps its fixture name because the recorded package facts are looked up by that
        // name.
        apk_ = dir_ + L"\\my games\\io.appium.settings.apk";
        CreateDirectoryW((dir_ + L"\\my games").c_str(), nullptr);
        ASSERT_TRUE(CopyFileW((kFixtures + L"apk\\io.appium.settings.apk").c_str(), apk_.c_str(), FALSE));
    }
    void TearDown() override {
        test::removeFakeEmulator();
        TempDirTest::TearDown();
    }
    ToolRun console(const std::wstring& arguments) { return run(L"\"" + emuDir_ + L"\\ktconsole.exe\" " + arguments); }
    ToolRun adb(const std::wstring& arguments) { return run(L"\"" + emuDir_ + L"\\adb.exe\" " + arguments); }
    // The console tool refuses installapk without --wait: it ends with 2 and installs nothing.
    std::wstring installArguments(int index, const std::wstring& apk) {
        return L"installapk --index " + std::to_wstring(index) + L" --filename \"" + apk + L"\" --wait --hide";
    }

    std::wstring emuDir_, apk_;
};

// Takes main instance 0 through its life. Both address forms used here name it: (5555 - 5555) / 2
// and (5554 - 5554) / 2 are 0.
TEST_F(FakeTools, InstallStartAndUninstallFollowTheContract) {
    EXPECT_EQ(console(L"isrunning --index 0").output, "stopped");
    EXPECT_EQ(console(L"launch --index 0").code, 0);
    EXPECT_EQ(console(L"isrunning --index 0").output, "running");

    // For installapk 1 means installed and 0 means failed, so the missing file on the next line is
    // expected to give 0.
    EXPECT_EQ(console(installArguments(0, apk_)).code, 1);
    EXPECT_EQ(console(installArguments(0, dir_ + L"\\missing.apk")).code, 0);
    ToolRun list = adb(L"-s 127.0.0.1:5555  shell pm list packages");
    EXPECT_EQ(list.output, "package:io.appium.settings\r\n");

    ToolRun started = adb(L"-s 127.0.0.1:5555  shell am start -n io.appium.settings/io.appium.settings.Settings");
    EXPECT_EQ(started.output, "Starting: Intent { cmp=io.appium.settings/io.appium.settings.Settings }\n");
    EXPECT_EQ(test::fakeState(emuDir_, L"instance0", L"foreground"), L"io.appium.settings");
    // The component is compared as plain text and a leading dot is not expanded, so this matches
    // no installed activity.
    ToolRun wrong = adb(L"-s 127.0.0.1:5555  shell am start -n io.appium.settings/.Nothing");
    EXPECT_NE(wrong.output.find("Error: Activity class {io.appium.settings/.Nothing} does not exist."),
              std::string::npos);

    console(L"uninstallapk --index 0 --packagename io.appium.settings");
    EXPECT_EQ(adb(L"-s emulator-5554  shell pm list packages").output, "");

    // The player executable brings the main instance up as well.
    test::setFakeState(emuDir_, L"instance0", L"running", L"0");
    // The instance was just marked as stopped, so the "running" below has to come from this start.
    EXPECT_EQ(run(L"\"" + emuDir_ + L"\\zpplayer.exe\" apk=test.apk|show=0").code, 0);
    EXPECT_EQ(console(L"isrunning --index 0").output, "running");

    // The log holds the arguments as they stood on the command line, so the quotes around the path
    // are part of the expected text.
    std::string calls = test::readFile(test::fakeCallsPath(emuDir_));
    EXPECT_NE(calls.find("ktconsole.exe installapk --index 0 --filename \"" + ansi(apk_) + "\" --wait --hide\r\n"),
              std::string::npos);
    EXPECT_NE(calls.find("zpplayer.exe apk=test.apk|show=0\r\n"), std::string::npos);
}

// Instance 3 answers on 5555 + 2 * 3 = 5561 as a network address and on 5554 + 2 * 3 = 5560 as an
// emulator name.
TEST_F(FakeTools, AddedInstancesAnswerOnTheirOwnAddresses) {
    EXPECT_EQ(adb(L"-s 127.0.0.1:5561  shell pm list packages").output.compare(0, 6, "error:"), 0);
    EXPECT_EQ(console(L"launch --index 3").code, 1);
    // The number after the last underscore becomes the index, here 3.
    console(L"add --name \x6f84\x67ab\x624b\x6e38\x52a9\x624b_3");
    EXPECT_TRUE(exists(emuDir_ + L"\\vms\\chengfeng3"));
    EXPECT_EQ(console(L"launch --index 3").code, 0);
    EXPECT_EQ(console(installArguments(3, apk_)).code, 1);
    EXPECT_EQ(adb(L"-s emulator-5560  shell pm list packages").output, "package:io.appium.settings\r\n");
    // Instance 0 exists but was not launched in this test, and a stopped instance gets the same
    // answer as a missing one.
    EXPECT_EQ(adb(L"-s 127.0.0.1:5555  shell pm list packages").output.compare(0, 6, "error:"), 0);
}

TEST_F(FakeTools, FailuresAndDelaysAreControlledByTheStateFile) {
    console(L"launch --index 0");
    // A forced exit code ends the command before it does its work, so the package list stays
    // empty.
    test::setFakeState(emuDir_, L"control", L"installapk.exit", L"0");
    EXPECT_EQ(console(installArguments(0, apk_)).code, 0);
    EXPECT_EQ(adb(L"-s 127.0.0.1:5555  shell pm list packages").output, "");

    // An empty value counts as no override, so installapk works again; "late" then installs the
    // package but still reports 0.
    test::setFakeState(emuDir_, L"control", L"installapk.exit", L"");
    test::setFakeState(emuDir_, L"control", L"installapk.late", L"1");
    EXPECT_EQ(console(installArguments(0, apk_)).code, 0);
    EXPECT_EQ(adb(L"-s 127.0.0.1:5555  shell pm list packages").output, "package:io.appium.settings\r\n");

    test::setFakeState(emuDir_, L"control", L"adb.network", L"fail");
    EXPECT_EQ(adb(L"-s 127.0.0.1:5555  shell pm list packages").output.compare(0, 6, "error:"), 0);
    // adb.network stays at "fail" for the rest of the test, which is why the later adb calls use
    // the emulator-5554 form.
    EXPECT_EQ(adb(L"-s emulator-5554  shell pm list packages").output, "package:io.appium.settings\r\n");

    test::setFakeState(emuDir_, L"control", L"adb.stuck", L"1");
    ToolRun stuck = adb(L"-s emulator-5554  shell am start -n io.appium.settings/io.appium.settings.Settings");
    EXPECT_NE(stuck.output.find("device not found"), std::string::npos);
    // The stuck answer has another line before its "error:", so a check of the first six
    // characters does not recognise it.
    EXPECT_NE(stuck.output.compare(0, 6, "error:"), 0);
    adb(L"kill-server");
    EXPECT_EQ(adb(L"-s emulator-5554  shell am start -n io.appium.settings/io.appium.settings.Settings")
                  .output.find("device not found"),
              std::string::npos);

    // The stored backslash and n come out as a line feed. That a/b is not installed makes no
    // difference, because this text is printed before the package lookup.
    test::setFakeState(emuDir_, L"control", L"am.output", L"Error: something else\\nmore");
    EXPECT_EQ(adb(L"-s emulator-5554  shell am start -n a/b").output, "Error: something else\nmore");

    test::setFakeState(emuDir_, L"control", L"add.noop", L"1");
    console(L"add --name x_2");
    EXPECT_FALSE(exists(emuDir_ + L"\\vms\\chengfeng2"));

    test::setFakeState(emuDir_, L"control", L"delay.isrunning", L"1500");
    ToolRun slow = console(L"isrunning --index 0");
    // The margin below 1500 allows for the coarse steps in which GetTickCount advances.
    EXPECT_GE(slow.ms, 1400u);
    EXPECT_EQ(slow.output, "running");
}

TEST(FakeAapt, PrintsTheRecordedOutputForAnApk) {
    std::wstring aapt = L"\"" + test::fakeAaptDir() + L"aapt.exe\" dump badging ";
    ToolRun real = run(aapt + L"\"" + kFixtures + L"apk\\io.appium.settings.apk\"");
    EXPECT_EQ(real.code, 0);
    EXPECT_EQ(real.output, test::readFile(kFixtures + L"aapt\\io.appium.settings.txt"));

    // A sidecar recording beside an APK decides what is printed for it.
    std::wstring dir = test::makeTempDir(L"fake_aapt");
    std::wstring apk = dir + L"\\some game.apk";
    // The content is irrelevant: the fake checks that the APK exists and prints the recording
    // beside it.
    ASSERT_TRUE(test::writeFile(apk, "not really an apk"));
    std::string edited = test::readFile(kFixtures + L"aapt\\io.appium.settings.edited-chinese-label.txt");
    ASSERT_TRUE(test::writeFile(apk + L".badging.txt", edited));
    EXPECT_EQ(run(aapt + L"\"" + apk + L"\"").output, edited);

    ToolRun unknown = run(aapt + L"\"" + dir + L"\\unknown.apk\"");
    // The message goes to standard error, which run() collects in the same string as standard
    // output.
    EXPECT_EQ(unknown.code, 1);
    EXPECT_EQ(unknown.output.compare(0, 6, "ERROR:"), 0);
    test::removeTree(dir);
}

}  // namespace
