/*
 * Looks for an installed emulator and picks the driver that fits it. checkPlayer reads the
 * registry key of each generation through getPlayerConsolePath, then confirms that the programs
 * the driver needs are really on disk. Only then is a driver created and given its version and
 * folder through init.
 */
#include "assistant/emulator/PlayerDetection.h"

#include <windows.h>

#include "assistant/emulator/ZPPlayerOneCore.h"
#include "assistant/emulator/ZPPlayerTwoCore.h"
#include "assistant/emulator/ZPPlayerTwoCoreEx.h"
#include "utility/log/logger.h"
#include "utility/system/RegKey.h"
#include "utility/system/ufile.h"

using utility::logger;
using utility::ufile;

namespace {

const char kSecondGenerationKey[] = "Software\\Morlex2\\zpplayer";
const char kFirstGenerationKey[] = "Software\\Morlex\\zpplayer";
const REGSAM kReadAccess = 0x20119;

// Expects dir without a trailing backslash, as getPlayerConsolePath leaves it.
bool allExist(const std::wstring& dir, std::initializer_list<const wchar_t*> names) {
    for (const wchar_t* name : names) {
        if (!ufile::pathFileExist(dir + L"\\" + name))
            return false;
    }
    return true;
}

// The extended driver runs "ktconsole.exe"; version 2.0.35 shipped a broken
// one, and older installations have only "zpconsole.exe". A driver is chosen
// only when the console it runs is there.
IPlayerCore* secondGenerationDriver(const std::wstring& version, const std::wstring& dir) {
    // Version 2.0.35 thus falls through to zpconsole.exe even when ktconsole.exe is present.
    bool useKtConsole = version != L"2.0.35" && ufile::pathFileExist(dir + L"\\ktconsole.exe");
    if (useKtConsole)
        return new ZPPlayerTwoCoreEx;
    if (ufile::pathFileExist(dir + L"\\zpconsole.exe"))
        return new ZPPlayerTwoCore;
    return nullptr;
}

}  // namespace

// Succeeds only with a non-empty InstallDir. A missing version is logged but tolerated, so callers
// can get true with version empty. When the key cannot be opened, both outputs keep their old
// values.
bool getPlayerConsolePath(const char* subKey, std::wstring& version, std::wstring& installDir) {
    utility::RegKey key;
    if (key.RegRegOpen(HKEY_CURRENT_USER, subKey, kReadAccess) != ERROR_SUCCESS) {
        logger::doLog(logger::kError, L"not find player one installed");
        return false;
    }
    // Wide reads: the folder may hold letters of no ANSI code page.
    version.clear();
    key.RegRead(L"Version", version);
    if (version.empty())
        logger::doLog(logger::kError, L"one versionValue is empty ");

    installDir.clear();
    key.RegRead(L"InstallDir", installDir);
    if (installDir.empty()) {
        logger::doLog(logger::kError, L"getPlayerConsolePath is error. no InstallDir");
        return false;
    }
    // Callers append a backslash and a file name, so trailing separators of either kind go:
    // "D:\zp\\" becomes "D:\zp".
    while (!installDir.empty() && (installDir.back() == L'\\' || installDir.back() == L'/'))
        installDir.pop_back();
    logger::doLog(logger::kPerf, L"player version %s", version.c_str());
    return true;
}

// The second generation is preferred when both are installed. A registry key left without its
// files does not end the search: the log notes it and the first generation is tried.
IPlayerCore* checkPlayer() {
    std::wstring version, dir;
    if (getPlayerConsolePath(kSecondGenerationKey, version, dir)) {
        if (allExist(dir, {L"zpplayer.exe", L"adb.exe"})) {
            // Null here means that neither console program is usable, which is handled like any
            // other missing file.
            if (IPlayerCore* driver = secondGenerationDriver(version, dir)) {
                driver->init(version, dir);
                return driver;
            }
        }
        logger::doLog(logger::kError, L"checkPlayer2 not all file exist");
    }

    if (getPlayerConsolePath(kFirstGenerationKey, version, dir)) {
        // zpconsole.exe is required outright here, as this generation has no other console to
        // choose.
        if (allExist(dir, {L"zpplayer.exe", L"adb.exe", L"zpconsole.exe"})) {
            IPlayerCore* driver = new ZPPlayerOneCore;
            driver->init(version, dir);
            return driver;
        }
        logger::doLog(logger::kError, L"checkPlayer one not all file exist");
    }
    return nullptr;
}
