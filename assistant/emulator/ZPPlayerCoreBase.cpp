/*
 * Builds command lines for the emulator's console, player and adb programs, runs them as child
 * processes and turns their exit codes and text into booleans and result codes. init must come
 * first, because every command starts from the paths it stores. The adb calls for apps and device
 * properties pass through adbCommand, which can address one instance in two ways. A hidden console
 * install leaves its reason code in installFailure_, to be read before the next hidden install
 * clears it. Package names and file paths given by callers are checked by androidnames before they
 * enter a command line.
 */
#include "assistant/emulator/ZPPlayerCoreBase.h"

#include <cctype>

#include "assistant/emulator/AndroidNames.h"
#include "assistant/emulator/InstallReasons.h"
#include "utility/log/logger.h"
#include "utility/system/process.h"
#include "utility/system/ufile.h"
#include "utility/system/ustring.h"

using utility::logger;
using utility::process;

namespace {

const DWORD kInstallWaitMs = 180000;
const int kAddPlayerTries = 5;
const DWORD kBootWaitMs = 120000;
const DWORD kBootPollMs = 1000;
const wchar_t kInstanceNamePrefix[] = L"澄枫手游助手_";

std::wstring number(int n) {
    return std::to_wstring(n);
}

// Ignores case, so "Error: x" and "error: x" both count. The text must stand at the very start:
// output shorter than six characters, or with the word further on, answers false.
bool startsWithError(const std::string& output) {
    if (output.size() < 6)
        return false;
    std::string head = output.substr(0, 6);
    utility::ustring::toLower(head);
    return head == "error:";
}

}  // namespace

// Only joins strings and does not check that the files exist. The folder comes without a trailing
// backslash: "C:\Emu" gives "C:\Emu\zpplayer.exe". The derived class chooses the console's file
// name through consoleName().
void ZPPlayerCoreBase::init(const std::wstring& version, const std::wstring& installDir) {
    version_ = version;
    player_ = installDir + L"\\zpplayer.exe";
    adb_ = installDir + L"\\adb.exe";
    console_ = installDir + L"\\" + consoleName();
}

std::wstring ZPPlayerCoreBase::playerDir() const {
    return utility::ufile::parentDir(player_);
}

// Install folders often contain blanks: tool paths are always quoted.
std::wstring ZPPlayerCoreBase::quoted(const std::wstring& path) const {
    return L"\"" + path + L"\"";
}

// Only the exact answer "running" counts; a console that could not be run is reported as not
// running too.
bool ZPPlayerCoreBase::playerRunning(int index) {
    logger::doLog(logger::kPerf, L"playerRunning index = %d", index);
    std::string output;
    bool ran = process::execute(quoted(console_) + L" isrunning --index " + number(index), output);
    if (ran && output == "running") {
        logger::doLog(logger::kPerf, L"running");
        return true;
    }
    logger::doLog(logger::kPerf, L"not running");
    return false;
}

// Reports nothing about the launch. A caller that needs the instance up has to poll playerRunning,
// as installApks does.
void ZPPlayerCoreBase::startPlayer(int index) {
    logger::doLog(logger::kPerf, L"start player index = %d", index);
    process::execute(console_, L"launch --index " + number(index), false, 0);
}

void ZPPlayerCoreBase::startPlayerHidden() {
    process::execute(player_, L"apk=test.apk|show=0", false, 0);
}

std::wstring ZPPlayerCoreBase::vmsInstanceDir(int index) const {
    return playerDir() + L"\\vms\\chengfeng" + number(index);
}

// A shown install returns the result of running the console and leaves installFailure_ as it was.
// A hidden one waits up to three minutes (kInstallWaitMs) and judges by exit code.
bool ZPPlayerCoreBase::installApp(int index, const std::wstring& apkPath, bool shown) {
    logger::doLog(logger::kPerf, L"installApp index = %d, path = %s", index, apkPath.c_str());
    if (!androidnames::isQuotablePath(apkPath)) {
        logger::doLog(logger::kError, L"installApp refused path = %s", apkPath.c_str());
        return false;
    }
    std::wstring params = L"installapk --index " + number(index) + L" --filename \"" + apkPath +
                          L"\" --wait" + (shown ? L" --show" : L" --hide");
    if (shown)
        return process::execute(console_, params, false, 0);
    // Cleared first, so that a success or a failure without a reason does not report the code of
    // an earlier install.
    installFailure_.clear();
    std::string output;
    // Starts at a value other than 1, which is this console's success code, so an exit code that
    // was never filled in cannot pass as success.
    int exitCode = -1;
    bool ran = process::execute(process::commandLine(console_, params), output, kInstallWaitMs, exitCode);
    if (ran && exitCode == 1)
        return true;
    installFailure_ = installreasons::failureCode(output);
    if (!installFailure_.empty())
        logger::doLog(logger::kError, L"install apk refused by the emulator, reason = %s", installFailure_.c_str());
    return false;
}

// adb installs the splits of one app only together; the main instance is
// started first, as the console's own install does.
bool ZPPlayerCoreBase::installApks(const std::vector<std::wstring>& apkPaths, const std::vector<std::wstring>& obbPaths,
                                   const std::wstring& package) {
    logger::doLog(logger::kPerf, L"installApks package = %s, apks = %d, obbs = %d", package.c_str(),
                  static_cast<int>(apkPaths.size()), static_cast<int>(obbPaths.size()));
    if (apkPaths.empty() || !androidnames::isValidPackage(package)) {
        logger::doLog(logger::kError, L"installApks refused package = %s", package.c_str());
        return false;
    }
    std::wstring command = L"install-multiple -r";
    for (const std::wstring& path : apkPaths) {
        if (!androidnames::isQuotablePath(path)) {
            logger::doLog(logger::kError, L"installApks refused path = %s", path.c_str());
            return false;
        }
        command += L" \"" + path + L"\"";
    }
    // The whole method works on instance 0; the package manager inside it must be reachable before
    // adb can install.
    if (!playerRunning(0)) {
        startPlayer(0);
        // The unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to
        // 0x10 it gives 32 ms. The state is read before the time limit is tested, so an emulator
        // that comes up during the last sleep is still accepted.
        for (DWORD start = tickCount(); !playerRunning(0); sleepMs(kBootPollMs)) {
            if (tickCount() - start >= kBootWaitMs) {
                logger::doLog(logger::kError, L"installApks: the emulator did not start");
                return false;
            }
        }
    }
    std::string output;
    // adbCommand only tells that adb ran and did not open with "error:", so the word "Success" is
    // required as well.
    if (!adbCommand(0, command, output) || output.find("Success") == std::string::npos) {
        logger::doLog(logger::kError, L"install-multiple failed: %s", utility::ustring::toWString(output).c_str());
        return false;
    }
    // The data files follow the install, so false from here on can also mean that the app is
    // installed but lacks some of them.
    for (const std::wstring& obb : obbPaths) {
        // Without a backslash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the
        // whole string as the name.
        std::wstring name = obb.substr(obb.find_last_of(L'\\') + 1);
        if (!androidnames::isQuotablePath(obb) || !androidnames::isSafeEntryPath(name) ||
            !adbCommand(0, L"push \"" + obb + L"\" /sdcard/Android/obb/" + package + L"/" + name, output) ||
            output.find("error") != std::string::npos) {
            logger::doLog(logger::kError, L"installApks: pushing %s failed: %s", obb.c_str(),
                          utility::ustring::toWString(output).c_str());
            return false;
        }
    }
    return true;
}

bool ZPPlayerCoreBase::installApkToPlayer(int index, const std::wstring& apkPath) {
    installApp(index, apkPath, true);
    return true;
}

void ZPPlayerCoreBase::uninstallApp(int index, const std::wstring& package) {
    logger::doLog(logger::kPerf, L"uninstallApp package = %s", package.c_str());
    if (!androidnames::isValidPackage(package)) {
        logger::doLog(logger::kError, L"uninstallApp refused package = %s", package.c_str());
        return;
    }
    process::execute(console_, L"uninstallapk --index " + number(index) + L" --packagename " + package,
                     false, 0);
}

bool ZPPlayerCoreBase::adbCommand(int index, const std::wstring& command, std::string& output) {
    output.clear();
    std::wstring network = quoted(adb_) + L" -s 127.0.0.1:" + number(5555 + 2 * index) + L" " + command;
    if (!process::execute(network, output))
        return false;
    if (!startsWithError(output))
        return true;
    output.clear();
    std::wstring serial = quoted(adb_) + L" -s emulator-" + number(5554 + 2 * index) + L" " + command;
    return process::execute(serial, output) && !startsWithError(output);
}

int ZPPlayerCoreBase::startApp(int index, const std::wstring& package, const std::wstring& activity) {
    if (!androidnames::isValidPackage(package) || !androidnames::isValidActivity(activity)) {
        logger::doLog(logger::kError, L"start app refused package = %s, activity = %s", package.c_str(), activity.c_str());
        return StartAppFailed;
    }
    std::string output;
    int outcome;
    // The specific texts are tested before the general "Error:". A missing activity prints
    // "Starting: Intent" and later "Error: Activity class ... does not exist", which contains
    // both; in the other order it would become a plain failure and never lead to an install.
    if (!adbCommand(index, L" shell am start -n " + package + L"/" + activity, output))
        outcome = -1;
    else if (output.find("device not found") != std::string::npos)
        outcome = 1;
    else if (output.find("does not exist") != std::string::npos)
        outcome = 2;
    else if (output.find("Error:") != std::string::npos || output.find("error:") != std::string::npos)
        outcome = -1;
    else
        outcome = 0;

    int result;
    switch (outcome) {
    case 0:
        logger::doLog(logger::kPerf, L"start app sucess");
        return StartAppStarted;
    case 1:
        result = StartAppDeviceNotFound;
        break;
    case 2:
        result = StartAppNotInstalled;
        break;
    default:
        result = StartAppFailed;
        break;
    }
    logger::doLog(logger::kPerf, L"start app error = %d", result);
    return result;
}

// Asks instance 0. An empty result means "unknown", which callers must not read as "supports
// nothing". "x86,armeabi-v7a" passes the check below, while a message with blanks or a colon does
// not.
std::string ZPPlayerCoreBase::cpuAbis() {
    std::string output;
    if (!adbCommand(0, L" shell getprop ro.product.cpu.abilist", output))
        return std::string();
    utility::ustring::trim(output);
    // Anything but a list of ABI names (a shell's complaint, say) tells nothing.
    for (char c : output) {
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // above 127 can have.
        if (!isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != ',')
            return std::string();
    }
    return output;
}

// Looks at instance 0 only. False also covers an empty name and a failed adb call, so it does not
// prove that the app is absent.
bool ZPPlayerCoreBase::isPackageInstalled(const std::wstring& package) {
    std::string output;
    if (package.empty() || !adbCommand(0, L" shell pm list packages", output))
        return false;
    if (utility::ustring::toWString(output).find(package) != std::wstring::npos) {
        logger::doLog(logger::kPerf, L"apk is aready installed package = %s, playerIndex = %d", package.c_str(), 0);
        return true;
    }
    logger::doLog(logger::kPerf, L"apk is is not installed package = %s, playerIndex = %d", package.c_str(), 0);
    return false;
}

// The main instance counts as existing without a look at the disk; the others exist when their
// folder does.
bool ZPPlayerCoreBase::playerExist(int index) {
    if (index == 0)
        return true;
    if (utility::ufile::pathFileExist(instanceDir(index))) {
        logger::doLog(logger::kPerf, L"player is exist playerIndex = %d", index);
        return true;
    }
    logger::doLog(logger::kPerf, L"player not exist playerIndex = %d", index);
    return false;
}

// Success is judged by the instance's folder, not by the console's answer. After five tries
// without it the method returns silently, so callers must ask playerExist to know.
void ZPPlayerCoreBase::addPlayer(int index) {
    logger::doLog(logger::kPerf, L"add player index = %d", index);
    std::wstring command = quoted(console_) + L" add --name " + kInstanceNamePrefix + number(index);
    for (int attempt = 0; attempt < kAddPlayerTries; ++attempt) {
        std::string ignored;
        process::execute(command, ignored);
        if (playerExist(index)) {
            logger::doLog(logger::kPerf, L"add multplayer return.tryTime = %d", attempt);
            return;
        }
    }
}

// Only ends the server; adb starts a new one by itself with the next command.
void ZPPlayerCoreBase::reStartAdbServer() {
    logger::doLog(logger::kPerf, L"reStartAdbServer");
    std::string ignored;
    process::execute(quoted(adb_) + L" kill-server", ignored);
}
