/*
 * Starts the player and installs APKs into instance 0. An install brings the player up if needed,
 * makes one timed attempt through the console, and consults the package list only when that
 * attempt fails within a certain span of time.
 */
#include "assistant/emulator/ZPPlayerTwoCore.h"

#include "assistant/services/ShellUser.h"
#include "utility/log/logger.h"
#include "utility/system/usystem.h"

using utility::logger;

namespace {
const DWORD kPlayerBootMs = 5000;
const DWORD kLateWindowStartMs = 120000;
const DWORD kLateWindowEndMs = 180000;
const int kLatePolls = 60;
const DWORD kLatePollMs = 2000;
}

bool ZPPlayerTwoCore::isWin8OrLater() {
    return utility::usystem::greaterWin8();
}

void ZPPlayerTwoCore::startPlayer(int index) {
    // Only index 0 can go this way, since the command line carries no instance number. A non-zero
    // result falls through to the base class start.
    if (index == 0 && isWin8OrLater()) {
        logger::doLog(logger::kPerf, L"win8 os");
        if (shelluser::runAsShellUser(L"\"" + playerPath() + L"\"", L"") == 0)
            return;
    }
    ZPPlayerCoreBase::startPlayer(index);
}

bool ZPPlayerTwoCore::installApk(const std::wstring& apkPath, const std::wstring& package) {
    if (isWin8OrLater() && !playerRunning(0)) {
        logger::doLog(logger::kPerf, L"running by hide index = %d", 0);
        logger::doLog(logger::kPerf, L"win8 os");
        shelluser::runAsShellUser(L"\"" + playerPath() + L"\"", L"apk=test.apk|show=0");
        sleepMs(kPlayerBootMs);
    }

    DWORD start = tickCount();
    if (installApp(0, apkPath, false))
        return true;

    // The console gives up after its own limit even when the install goes on
    // inside the emulator: a failure late in that window is checked by
    // watching the package list.
    DWORD elapsed = tickCount() - start;
    logger::doLog(logger::kPerf, L"try apk userTime = %d", static_cast<int>(elapsed));
    // A failure after 90 s returns false at once, one after 150 s goes on to the polling, and one
    // at exactly 180 s does not. A failure text from the console also rules the polling out.
    if (elapsed < kLateWindowStartMs || elapsed >= kLateWindowEndMs || !installFailure().empty())
        return false;

    // Sixty polls with 2 s between them give the package about two minutes to appear.
    for (int poll = 0; poll < kLatePolls; ++poll) {
        if (!playerRunning(0)) {
            logger::doLog(logger::kPerf, L"0 player is not running");
            return false;
        }
        if (isPackageInstalled(package)) {
            logger::doLog(logger::kPerf, L"try time is sucess");
            return true;
        }
        sleepMs(kLatePollMs);
    }
    logger::doLog(logger::kPerf, L"try time over");
    return false;
}

std::wstring ZPPlayerTwoCore::instanceDir(int index) const {
    return vmsInstanceDir(index);
}
