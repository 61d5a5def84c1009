#include "assistant/emulator/ZPApkManager.h"

#include <windows.h>

#include <vector>

#include "assistant/emulator/AndroidNames.h"
#include "assistant/emulator/ApkBundle.h"
#include "assistant/emulator/IconCache.h"
#include "utility/log/logger.h"
#include "utility/system/process.h"
#include "utility/system/ufile.h"
#include "utility/system/ustring.h"
#include "utility/thread/Runable.h"

using utility::logger;
using utility::ufile;
using utility::ustring;

namespace {

const DWORD kAaptTimeoutMs = 60000;
const DWORD kUnzipTimeoutMs = 3000;

// A value in single or double quotes loses them; anything else stays whole.
std::string unquote(const std::string& value) {
    if (value.empty())
        return value;
    char quote = value[0];
    if (quote == '\'' || quote == '"') {
        size_t last = value.rfind(quote);
        if (last != std::string::npos && last >= 1)
            return value.substr(1, last - 1);
    }
    return value;
}

// key='value' pairs. The key keeps what stood before it (a blank after the
// previous value), so only the first attribute is found under its plain name,
// which is where aapt prints "name".
void readAttributes(std::string text, std::map<std::string, std::string>& attributes) {
    for (;;) {
        size_t eq = text.find('=');
        if (eq == std::string::npos || eq == 0)
            return;
        std::string key = text.substr(0, eq);
        ustring::toLower(key);
        std::string rest = text.substr(eq + 1);
        ustring::trim(rest);
        if (rest.empty())
            return;
        char quote = rest[0];
        size_t close = rest.find(quote, 1);
        if (close == std::string::npos)
            return;
        attributes[key] = rest.substr(1, close - 1);
        text = rest.substr(close + 1);
    }
}

}  // namespace

ZPApkManager::~ZPApkManager() {
    worker_.stop(INFINITE);
    task_.stop();
}

bool ZPApkManager::parseApk(const std::wstring& apkPath, ApkInfoCallback callback) {
    callback_ = std::move(callback);
    worker_.stop(0);
    return worker_.start(newRunable(this, &ZPApkManager::threadProc, apkPath), L"apk inspection");
}

// A bundle's facts are those of its base APK, unpacked for the time it takes
// to read them.
void ZPApkManager::threadProc(std::wstring apkPath) {
    if (ApkBundle::isBundlePath(apkPath)) {
        ApkBundle bundle;
        std::wstring folder = ApkBundle::scratchFolder();
        if (bundle.unpack(apkPath, folder, false)) {
            std::wstring base = bundle.apkPaths().front();
            parseBadging(getApkInfo(base));
            extractIcon(base);
        }
        if (ufile::pathFileExist(folder))
            ufile::removeDir(folder);
    } else {
        parseBadging(getApkInfo(apkPath));
        extractIcon(apkPath);
    }
    task_.post([this] {
        if (callback_)
            callback_(package_, label_, iconFile_, activity_);
        delete this;
    });
}

// aapt runs with a time limit: a hung tool must not hold the worker forever.
std::string ZPApkManager::getApkInfo(const std::wstring& apkPath) {
    std::string output;
    if (!androidnames::isQuotablePath(apkPath)) {
        logger::doLog(logger::kError, L"getApkInfo refused path %s", apkPath.c_str());
        return output;
    }
    std::wstring commandLine =
        L"\"" + ufile::applicationDir() + L"aapt.exe\" dump badging \"" + apkPath + L"\"";
    if (!utility::process::execute(commandLine, output, kAaptTimeoutMs)) {
        logger::doLog(logger::kError, L"getApkInfo CreateProcess error, %s, error Code:%d\n", commandLine.c_str(),
                      static_cast<int>(GetLastError()));
        output.clear();
    }
    return output;
}

void ZPApkManager::parseBadging(const std::string& output) {
    std::map<std::string, std::string> packageAttributes;
    std::map<std::string, std::string> activityAttributes;
    std::vector<std::string> lines;
    ustring::split(lines, output, "\n");
    for (std::string& line : lines) {
        ustring::trim(line);
        size_t colon = line.find(':');
        if (line.empty() || colon == std::string::npos || colon == 0)
            continue;
        std::string key = line.substr(0, colon);
        ustring::toLower(key);
        std::string value = line.substr(colon + 1);
        ustring::trim(value);

        // Current aapt writes the locale as "zh-CN", older ones "zh_CN".
        if (key == "application-label" || key == "application-label-zh" || key == "application-label-zh_cn" ||
            key == "application-label-zh-cn") {
            if (!value.empty())
                label_ = ustring::utf8ToWString(unquote(value));
        } else if (key.compare(0, 20, "application-icon-240") == 0) {
            if (!value.empty())
                iconEntry_ = ustring::utf8ToWString(unquote(value));  // aapt writes UTF-8
        } else if (key == "launchable-activity") {
            readAttributes(value, activityAttributes);
        } else if (key == "package") {
            readAttributes(value, packageAttributes);
        }
    }
    package_ = ustring::toWString(packageAttributes["name"]);
    activity_ = ustring::toWString(activityAttributes["name"]);
}

// The entry is unpacked into a folder of this inspection's own, so that
// inspections running at once never meet, and that folder is removed after
// the icon has been copied to its place in the cache.
void ZPApkManager::extractIcon(const std::wstring& apkPath) {
    if (iconEntry_.empty())
        return;
    if (!androidnames::isValidPackage(package_) || !androidnames::isSafeEntryPath(iconEntry_) ||
        !androidnames::isQuotablePath(apkPath)) {
        logger::doLog(logger::kError, L"extractIcon refused entry %s of package %s", iconEntry_.c_str(), package_.c_str());
        return;
    }
    std::wstring cache = ufile::applicationDir() + L"imagecache";
    std::wstring scratch = cache + L"\\unzip-" + std::to_wstring(GetCurrentThreadId());
    std::wstring commandLine = L"\"" + ufile::applicationDir() + L"zpunzip.exe\" -q -o \"" + apkPath +
                               L"\" \"" + iconEntry_ + L"\" -d \"" + scratch + L"\"";
    std::string ignored;
    utility::process::execute(commandLine, ignored, kUnzipTimeoutMs);

    std::wstring extracted = scratch + L"\\" + iconEntry_;
    for (wchar_t& c : extracted) {
        if (c == L'/')
            c = L'\\';
    }
    iconFile_ = IconCache::iconPath(package_);
    ufile::copyFile(extracted, iconFile_, false);
    if (ufile::pathFileExist(scratch))
        ufile::removeDir(scratch);
}
