#include "assistant/ui/ZPImageControl.h"

#include "assistant/emulator/AndroidNames.h"
#include "assistant/emulator/IconCache.h"
#include "tools/cximage/CxImage.h"
#include "utility/log/logger.h"
#include "utility/system/ufile.h"
#include "utility/thread/Runable.h"

using utility::logger;
using utility::ufile;

namespace {

// Several controls may fetch the same icon at once: each writes its own file
// beside the icon and only a complete, readable picture replaces the icon.
std::wstring uniqueTempPath(const std::wstring& path) {
    static LONG counter = 0;
    return path + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(InterlockedIncrement(&counter)) + L".part";
}

}  // namespace

ZPImageControl::~ZPImageControl() {
    m_downloader.stop();
    m_task.stop();
}

void ZPImageControl::takeCachedImage(const std::wstring& package) {
    CxImage* image = IconCache::instance().getImage(package);
    if (image && image->IsValid()) {
        m_image = image;
        Invalidate();
    }
}

void ZPImageControl::setImage(const std::wstring& url, const std::wstring& package) {
    m_package = package;
    m_image = nullptr;
    takeCachedImage(package);
    if (m_image)
        return;
    // A game added from a local APK has its icon from the APK, or none.
    if (url.empty())
        return;
    // The name becomes a file name in the cache folder.
    if (!androidnames::isValidPackage(package)) {
        logger::doLog(logger::kError, L"ZPImageControl: no icon download for the package name %s", package.c_str());
        return;
    }
    m_downloader.stop();
    m_downloader.start(newRunable(this, &ZPImageControl::downloadLoop, url, package));
}

void ZPImageControl::downloadLoop(std::wstring url, std::wstring package) {
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        if (downloadIcon(url, package)) {
            m_task.post(newRunable(this, &ZPImageControl::onIconArrived, package));
            return;
        }
        if (!m_downloader.waitFor(kRetryWaitMs))
            return;
    }
    logger::doLog(logger::kError, L"ZPImageControl: icon of %s not downloaded from %s", package.c_str(), url.c_str());
}

bool ZPImageControl::downloadIcon(const std::wstring& url, const std::wstring& package) {
    const std::wstring path = IconCache::iconPath(package);
    const std::wstring temp = uniqueTempPath(path);
    if (!m_downloader.download2file(url, temp, nullptr))
        return false;
    bool ok = CxImage(CXIMAGE_FORMAT_UNKNOWN).Load(temp.c_str(), CXIMAGE_FORMAT_UNKNOWN);
    if (!ok)
        logger::doLog(logger::kError, L"ZPImageControl: %s is no picture", url.c_str());
    if (ok && !ufile::moveFile(temp, path, MOVEFILE_REPLACE_EXISTING)) {
        logger::doLog(logger::kError, L"ZPImageControl: cannot move %s to %s, error %u", temp.c_str(), path.c_str(),
                      GetLastError());
        ok = false;
    }
    if (!ok)
        ufile::removeFile(temp);
    return ok;
}

void ZPImageControl::onIconArrived(std::wstring package) {
    // A later setImage may have asked for another package meanwhile.
    if (package == m_package && !m_image)
        takeCachedImage(package);
}

void ZPImageControl::PaintBkImage(HDC hDC) {
    if (m_image) {
        m_image->Stretch(hDC, m_rcItem, SRCCOPY);
        return;
    }
    CControlUI::PaintBkImage(hDC);
}
