#include <gtest/gtest.h>

#include <memory>

#include "assistant/emulator/PlayerDetection.h"
#include "assistant/emulator/ZPPlayerOneCore.h"
#include "assistant/emulator/ZPPlayerTwoCore.h"
#include "assistant/emulator/ZPPlayerTwoCoreEx.h"
#include "tests/fakes/FakeEmulator.h"
#include "tests/support/LogWatch.h"
#include "tests/support/TestSupport.h"
#include "utility/system/ScopedWin.h"
#include "utility/system/process.h"
#include "utility/system/usystem.h"

namespace {

const wchar_t kPackage[] = L"io.appium.settings";
const wchar_t kActivity[] = L"io.appium.settings.Settings";

std::wstring fixtureApk() {
    return std::wstring(ZP_FIXTURE_DIR) + L"apk\\io.appium.settings.apk";
}

// An emulator installation of one kind in a folder with a blank in its name.
class PlayerDriverTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        emuDir_ = dir_ + L"\\emu dir";
    }
    void TearDown() override {
        test::removeFakeEmulator();
        TempDirTest::TearDown();
    }

    // checkPlayer returns a raw pointer that the caller owns, or null when it finds nothing
    // usable, so tests that need a driver have to check the result.
    std::unique_ptr<IPlayerCore> install(const wchar_t* kind) {
        EXPECT_TRUE(test::installFakeEmulator(kind, emuDir_));
        return std::unique_ptr<IPlayerCore>(checkPlayer());
    }
    // The value stays in force until it is set again; an empty value restores the normal
    // behaviour.
    void set(const wchar_t* key, const wchar_t* value) { test::setFakeState(emuDir_, L"control", key, value); }
    // The log grows for as long as the installation is used, so counts taken from it are totals
    // and not per call.
    std::string calls() { return test::readFile(test::fakeCallsPath(emuDir_)); }

    std::wstring emuDir_;
};

TEST_F(PlayerDriverTest, DetectionPicksTheDriverOfEachInstallationKind) {
    std::unique_ptr<IPlayerCore> driver = install(L"twoex");
    ASSERT_TRUE(dynamic_cast<ZPPlayerTwoCoreEx*>(driver.get()));
    EXPECT_FALSE(driver->needsElevation());
    EXPECT_EQ(emuDir_ + L"\\", driver->playerDir());
    // consolePath belongs to ZPPlayerCoreBase and not to the interface, hence the cast.
    EXPECT_EQ(emuDir_ + L"\\ktconsole.exe", static_cast<ZPPlayerCoreBase*>(driver.get())->consolePath());

    // Each kind is installed into the same folder as the one before, so detection has to go by the
    // latest installation.
    driver = install(L"two");
    ASSERT_TRUE(dynamic_cast<ZPPlayerTwoCore*>(driver.get()));
    EXPECT_TRUE(driver->needsElevation());
    EXPECT_EQ(L"2.0.35", driver->version());

    driver = install(L"one");
    ASSERT_TRUE(dynamic_cast<ZPPlayerOneCore*>(driver.get()));
    EXPECT_EQ(emuDir_ + L"\\zpconsole.exe", static_cast<ZPPlayerCoreBase*>(driver.get())->consolePath());
}

TEST_F(PlayerDriverTest, NoDriverWithoutAUsableInstallation) {
    // Clears whatever an earlier run may have left registered, so the first lookup starts from
    // nothing.
    test::removeFakeEmulator();
    EXPECT_EQ(nullptr, checkPlayer());

    ASSERT_TRUE(test::installFakeEmulator(L"twoex", emuDir_));
    test::removeTree(emuDir_);  // the registry points at a folder that is gone
    EXPECT_EQ(nullptr, checkPlayer());

    // A second-generation folder with only the ktconsole tool missing is not
    // driven through a console that is not there.
    ASSERT_TRUE(test::installFakeEmulator(L"two", emuDir_));
    DeleteFileW((emuDir_ + L"\\zpconsole.exe").c_str());
    // Held in a unique_ptr so that a driver returned against expectation is still freed.
    std::unique_ptr<IPlayerCore> driver(checkPlayer());
    EXPECT_EQ(nullptr, driver.get());
}

TEST_F(PlayerDriverTest, InstallsStartsAndReportsEachStartOutcome) {
    std::unique_ptr<IPlayerCore> driver = install(L"twoex");
    ASSERT_TRUE(driver);
    EXPECT_FALSE(driver->playerRunning(0));
    EXPECT_EQ(StartAppFailed, driver->startApp(0, kPackage, kActivity)) << "no instance answers yet";

    // The launch returns before the instance is up, so its state has to be polled.
    driver->startPlayer(0);
    ASSERT_TRUE(test::pumpUntil([&] { return driver->playerRunning(0); }, 10000));
    // The instance answers now and only the package is missing, which is a different result from
    // the failure above.
    EXPECT_EQ(StartAppNotInstalled, driver->startApp(0, kPackage, kActivity));

    EXPECT_TRUE(driver->installApk(fixtureApk(), kPackage));
    EXPECT_EQ(StartAppStarted, driver->startApp(0, kPackage, kActivity));

    // "does not exist" is looked for before "Error:"; output that starts with
    // "error:" in any case is an address that failed, on both addresses here.
    struct Case {
        // The doubled backslash puts a backslash and an "n" into the control value, not a line
        // break. The first row has both "Error:" and "does not exist" and means not installed. In
        // the third, "error:" follows "adb:" and is a plain failure, while "error: device not
        // found" after the first line has a result of its own.
        const wchar_t* output;
        int result;
    } cases[] = {
        {L"Starting\\nError: Activity class {x} does not exist.", StartAppNotInstalled},
        {L"Starting\\nError: something else", StartAppFailed},
        {L"Starting\\nadb: error: closed", StartAppFailed},
        {L"Starting\\nerror: device not found", StartAppDeviceNotFound},
        {L"ERROR: Activity class {x} does not exist.", StartAppFailed},
    };
    for (const Case& c : cases) {
        set(L"am.output", c.output);
        EXPECT_EQ(c.result, driver->startApp(0, kPackage, kActivity)) << testing::PrintToString(std::wstring(c.output));
    }
    set(L"am.output", L"");

    // The network address fails: the emulator serial is tried once.
    set(L"adb.network", L"fail");
    EXPECT_EQ(StartAppStarted, driver->startApp(0, kPackage, kActivity));
    // The recorded serial proves the second attempt, as a success alone would not tell which
    // address answered.
    EXPECT_NE(std::string::npos, calls().find("-s emulator-5554  shell am start -n io.appium.settings/"));
}

// A stand-in for the desktop shell: a process that owns the session's shell
// window while it lives.
class ShellStandIn {
public:
    ShellStandIn()
        : process_(utility::process::createProcess(test::binDir() + L"zptest_child.exe", L"shell:120000", false)) {}
    // TerminateProcess returns before the process is gone. Waiting for its end keeps its shell
    // window from being found by the next test.
    ~ShellStandIn() {
        TerminateProcess(process_.get(), 0);
        WaitForSingleObject(process_.get(), 10000);
    }
    DWORD id() const { return GetProcessId(process_.get()); }
    // Without a shell window owner stays 0. If the child could not be started its id is 0 as well,
    // so the check of process_ prevents those two zeros from counting as a match.
    bool ownsShellWindow() const {
        DWORD owner = 0;
        GetWindowThreadProcessId(GetShellWindow(), &owner);
        return process_ && owner == id();
    }

private:
    utility::ScopedHandle process_;
};

// The tools come from the user's own folder: an elevated assistant (Wine's
// token always is) starts them as children of the desktop shell, so that
// they run with the shell's token; their output and exit codes still arrive.
TEST_F(PlayerDriverTest, AnElevatedAssistantStartsTheToolsUnderTheDesktopShell) {
    // The test only means something in an elevated process, so it stops here otherwise.
    ASSERT_TRUE(utility::usystem::isElevated());
    ShellStandIn shell;
    ASSERT_TRUE(test::pumpUntil([&] { return shell.ownsShellWindow(); }, 10000));

    std::unique_ptr<IPlayerCore> driver = install(L"twoex");
    ASSERT_TRUE(driver);
    // This call and the ones below run the four commands whose parents are compared at the end.
    EXPECT_FALSE(driver->playerRunning(0));
    driver->startPlayer(0);
    ASSERT_TRUE(test::pumpUntil([&] { return driver->playerRunning(0); }, 10000));
    EXPECT_TRUE(driver->installApk(fixtureApk(), kPackage));
    EXPECT_EQ(StartAppStarted, driver->startApp(0, kPackage, kActivity));
    for (const wchar_t* command : {L"isrunning", L"launch", L"installapk", L"am"})
        EXPECT_EQ(std::to_wstring(shell.id()), test::fakeState(emuDir_, L"parents", command)) << command;
}

TEST_F(PlayerDriverTest, AFailedInstallIsCheckedAgainstThePackageList) {
    std::unique_ptr<IPlayerCore> driver = install(L"twoex");
    driver->startPlayer(0);
    ASSERT_TRUE(test::pumpUntil([&] { return driver->playerRunning(0); }, 10000));

    set(L"installapk.exit", L"0");
    // The package is not in the emulator, so the package list confirms the failure.
    EXPECT_FALSE(driver->installApk(fixtureApk(), kPackage));
    set(L"installapk.exit", L"");
    set(L"installapk.late", L"1");  // installed, yet the console reports a failure
    // Here the list does contain the package, which turns the reported failure into a success.
    EXPECT_TRUE(driver->installApk(fixtureApk(), kPackage));
}

// A refusal with a reason code is final even when an older copy of the
// package is there; the code is kept and logged.
TEST_F(PlayerDriverTest, ARefusedInstallKeepsTheEmulatorsReason) {
    std::unique_ptr<IPlayerCore> driver = install(L"twoex");
    driver->startPlayer(0);
    ASSERT_TRUE(test::pumpUntil([&] { return driver->playerRunning(0); }, 10000));
    // Puts a copy of the package in place first, so that the refusals below meet an installed
    // package.
    ASSERT_TRUE(driver->installApk(fixtureApk(), kPackage));

    for (const wchar_t* code : {L"INSTALL_FAILED_VERSION_DOWNGRADE", L"INSTALL_FAILED_NO_MATCHING_ABIS",
                                L"INSTALL_FAILED_INVALID_APK"}) {
        set(L"installapk.failure", code);
        // Created before the install so that it is already watching when the refusal is logged.
        test::LogWatch log;
        EXPECT_FALSE(driver->installApk(fixtureApk(), kPackage)) << code;
        EXPECT_EQ(code, driver->installFailure());
        EXPECT_TRUE(log.has(std::wstring(L"install apk refused by the emulator, reason = ") + code)) << code;
    }
    // The list would show the copy installed above and turn each refusal into a success, so it
    // must not be asked at all.
    EXPECT_EQ(0u, test::countOf(calls(), "shell pm list packages"));

    set(L"installapk.failure", L"");
    EXPECT_TRUE(driver->installApk(fixtureApk(), kPackage));
    // A later success clears the reason kept from the last refusal.
    EXPECT_EQ(L"", driver->installFailure());
}

TEST_F(PlayerDriverTest, ReadsTheMainInstancesAbiList) {
    std::unique_ptr<IPlayerCore> driver = install(L"twoex");
    EXPECT_EQ("", driver->cpuAbis()) << "not running";
    driver->startPlayer(0);
    ASSERT_TRUE(test::pumpUntil([&] { return driver->playerRunning(0); }, 10000));
    EXPECT_EQ("", driver->cpuAbis()) << "no such property before Android 5.0";
    set(L"abilist", L"x86,armeabi-v7a,armeabi");
    EXPECT_EQ("x86,armeabi-v7a,armeabi", driver->cpuAbis());
    // The property is read from the main instance at its network address.
    EXPECT_NE(std::string::npos, calls().find("-s 127.0.0.1:5555  shell getprop ro.product.cpu.abilist"));
    set(L"abilist", L"/system/bin/sh: getprop: not found");
    // The shell's complaint arrives where the value should be. Passed on as a list, it would look
    // like an emulator that supports none of an APK's ABIs.
    EXPECT_EQ("", driver->cpuAbis());
}

TEST_F(PlayerDriverTest, AddPlayerTriesFiveTimesWhenNoInstanceAppears) {
    std::unique_ptr<IPlayerCore> driver = install(L"twoex");
    EXPECT_TRUE(driver->playerExist(0));
    EXPECT_FALSE(driver->playerExist(2));
    set(L"add.noop", L"1");
    // With add.noop set the console takes the command but no instance appears, so addPlayer checks
    // after each attempt and gives up after the fifth.
    driver->addPlayer(2);
    EXPECT_EQ(5u, test::countOf(calls(), "ktconsole.exe add --name "));
    EXPECT_FALSE(driver->playerExist(2));

    set(L"add.noop", L"");
    driver->addPlayer(2);
    // The total includes the five attempts above, so this time a single call was enough.
    EXPECT_EQ(6u, test::countOf(calls(), "ktconsole.exe add --name "));
    EXPECT_TRUE(driver->playerExist(2));
}

TEST_F(PlayerDriverTest, RefusesNamesThatWouldChangeTheCommandLine) {
    std::unique_ptr<IPlayerCore> driver = install(L"twoex");
    driver->startPlayer(0);
    ASSERT_TRUE(test::pumpUntil([&] { return driver->playerRunning(0); }, 10000));
    // A semicolon would end the command in the emulator's shell and start a second one; "$(...)"
    // in the next call would be run by that shell too.
    EXPECT_EQ(StartAppFailed, driver->startApp(0, L"io.appium.settings;reboot", kActivity));
    EXPECT_EQ(StartAppFailed, driver->startApp(0, kPackage, L".Main $(reboot)"));
    // The quote would close the path early and turn "--index 3" into an argument of the console.
    EXPECT_FALSE(driver->installApk(L"C:\\a\" --index 3 \"b.apk", kPackage));
    // No result is checked for this call, so only the log below can show that nothing was run.
    driver->uninstallApp(0, L"a b");
    std::string log = calls();
    // Besides the harmful parts, the commands themselves must be absent: a bad name is refused and
    // not cleaned up and sent anyway.
    for (const char* unsafe : {"reboot", "--index 3", "uninstallapk", "am start"})
        EXPECT_EQ(std::string::npos, log.find(unsafe)) << unsafe;
}

// The console of this kind gives up on long installs that still finish
// inside the emulator; a clock of our own stands in for the minutes.
class ClockedTwoCore : public ZPPlayerTwoCore {
public:
    // The argument is the time in milliseconds that the install appears to take.
    explicit ClockedTwoCore(DWORD installTakes) : installTakes_(installTakes) {}
    int sleeps = 0;

protected:
    // Only the second reading moves the clock. With 150000 the readings are 1000, 151000, 151000
    // and so on, so the difference between the first two is the length of the install. A further
    // reading of the clock before the install would shift this and break the test.
    DWORD tickCount() override {
        now_ += calls_++ == 1 ? installTakes_ : 0;
        return now_;
    }
    // Counts the pauses without waiting, so polling costs no real time.
    void sleepMs(DWORD) override { ++sleeps; }
    // A fixed answer keeps the test independent of the Windows version it runs on.
    bool isWin8OrLater() override { return false; }

private:
    DWORD installTakes_;
    DWORD now_ = 1000;
    int calls_ = 0;
};

TEST_F(PlayerDriverTest, ALateInstallFailureIsConfirmedByPollingOnlyInsideItsWindow) {
    // Only the installation is needed from this call; the two clocked drivers below are created
    // and initialised by hand.
    std::unique_ptr<IPlayerCore> kind = install(L"two");
    ASSERT_TRUE(kind);
    set(L"installapk.late", L"1");
    ClockedTwoCore early(50000);
    early.init(L"2.0.35", emuDir_);
    early.startPlayer(0);
    ASSERT_TRUE(test::pumpUntil([&] { return early.playerRunning(0); }, 10000));
    // A failure after 50 seconds lies outside the window and is taken at its word, even though the
    // package did get installed.
    EXPECT_FALSE(early.installApk(fixtureApk(), kPackage));
    EXPECT_EQ(0u, test::countOf(calls(), "shell pm list packages"));

    // A new driver, because the clock makes its jump only once. The instance started through the
    // first driver is still running, so it is not started again.
    ClockedTwoCore late(150000);
    late.init(L"2.0.35", emuDir_);
    EXPECT_TRUE(late.installApk(fixtureApk(), kPackage));
    // Both drivers write to the same log, and the first one added nothing, so this single query is
    // the second driver's and its first poll was enough.
    EXPECT_EQ(1u, test::countOf(calls(), "shell pm list packages"));
}

}  // namespace
