/*
 * Installs an APK into instance 0, first starting the player hidden and giving it a fixed two
 * seconds when it is not running.
 */
#include "assistant/emulator/ZPPlayerOneCore.h"

#include "utility/system/ufile.h"

namespace {
const DWORD kPlayerBootMs = 2000;
}

bool ZPPlayerOneCore::installApk(const std::wstring& apkPath, const std::wstring&) {
    if (!playerRunning(0)) {
        startPlayerHidden();
        sleepMs(kPlayerBootMs);
    }
    return installApp(0, apkPath, false);
}

std::wstring ZPPlayerOneCore::instanceDir(int index) const {
    return utility::ufile::appdataDir() + L"\\Morlex\\zpplayer-" + std::to_wstring(index);
}
