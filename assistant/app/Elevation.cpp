#include "assistant/app/Elevation.h"

#include <windows.h>

#include "assistant/emulator/IPlayerCore.h"
#include "assistant/emulator/ZPPlayerModel.h"
#include "utility/log/logger.h"
#include "utility/system/process.h"
#include "utility/system/usystem.h"

using utility::logger;

namespace elevation {

namespace {

// True when no emulator driver is selected, or when the selected driver asks
// for an elevated assistant.
bool emulatorWantsElevation() {
    IPlayerCore* driver = ZPPlayerModel::instance().driver();
    return !driver || driver->needsElevation();
}

}  // namespace

bool needsRelaunch(bool admin) {
    return !admin && emulatorWantsElevation() && utility::usystem::greaterWin8();
}

void relaunch(const std::wstring& cmdLine) {
    std::wstring params = cmdLine + L" --admin";
    logger::doLog(logger::kPerf, L"runwithamdin cmdLine = %s", params.c_str());
    wchar_t exePath[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exePath, MAX_PATH);
    utility::process::shellEx(exePath, params, true, false, 0);
}

}  // namespace elevation
