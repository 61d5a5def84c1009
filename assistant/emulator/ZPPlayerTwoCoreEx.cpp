#include "assistant/emulator/ZPPlayerTwoCoreEx.h"

#include "utility/log/logger.h"

using utility::logger;

bool ZPPlayerTwoCoreEx::installApk(const std::wstring& apkPath, const std::wstring& package) {
    if (installApp(0, apkPath, false)) {
        logger::doLog(logger::kPerf, L"install sucess; apkPackage: %s", package.c_str());
        return true;
    }
    // A refusal with a reason is final: a copy already there is another
    // version or signature, not this install.
    if (installFailure().empty() && isPackageInstalled(package)) {
        logger::doLog(logger::kPerf, L"%s is exist, sucess", package.c_str());
        return true;
    }
    logger::doLog(logger::kPerf, L"install apk error: %s  ", package.c_str());
    return false;
}

std::wstring ZPPlayerTwoCoreEx::instanceDir(int index) const {
    return vmsInstanceDir(index);
}
