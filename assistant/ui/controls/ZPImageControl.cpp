#include "assistant/ui/controls/ZPImageControl.h"

#include "assistant/emulator/AndroidNames.h"
#include "assistant/emulator/IconCache.h"
#include "tools/cximage/CxImage.h"
#include "utility/log/logger.h"

using utility::logger;

ZPImageControl::~ZPImageControl() {
    IconLoader::instance().forget(this);
}

void ZPImageControl::takeCachedImage(const std::wstring& package) {
    CxImage* image = IconCache::instance().getImage(package);
    if (image && image->IsValid()) {
        m_image = image;
        Invalidate();
    }
}

void ZPImageControl::setImage(const std::wstring& url, const std::wstring& package) {
    IconLoader::instance().forget(this);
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
    IconLoader::instance().request(url, package, this);
}

void ZPImageControl::onIconArrived(const std::wstring& package) {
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
