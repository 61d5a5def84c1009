/*
 * Maps package names to icon files on disk and keeps the pictures loaded from them in memory.
 * getImage answers from the map before it looks at any file. makeIcon works on the disk alone and
 * leaves the map untouched.
 */
#include "assistant/emulator/IconCache.h"

#include "tools/cximage/CxImage.h"
#include "utility/system/ufile.h"

using utility::ufile;

IconCache& IconCache::instance() {
    static IconCache cache;
    return cache;
}

// Defined here because the header only forward-declares CxImage, and unique_ptr needs the full
// type to delete it.
IconCache::~IconCache() = default;

void IconCache::init() {
    ufile::makeDir(ufile::applicationDir() + L"imagecache");
}

std::wstring IconCache::iconPath(const std::wstring& package) {
    if (package.empty())
        return L"app_icon.png";
    return ufile::applicationDir() + L"imagecache\\" + package + L".png";
}

std::wstring IconCache::apkIconPath(const std::wstring& package) {
    return ufile::applicationDir() + L"apk\\" + package + L".png";
}

CxImage* IconCache::getImage(const std::wstring& package) {
    if (package.empty())
        return nullptr;
    auto it = images_.find(package);
    if (it != images_.end())
        return it->second.get();

    // A file in imagecache wins over one in the apk folder; a miss is not remembered, so the next
    // call looks again.
    std::wstring path = iconPath(package);
    if (!ufile::pathFileExist(path)) {
        path = apkIconPath(package);
        if (!ufile::pathFileExist(path))
            return nullptr;
    }
    std::unique_ptr<CxImage> image(new CxImage(CXIMAGE_FORMAT_UNKNOWN));
    image->Load(path.c_str(), CXIMAGE_FORMAT_UNKNOWN);
    CxImage* result = image.get();
    images_[package] = std::move(image);
    return result;
}

std::wstring IconCache::makeIcon(const std::wstring& package) {
    std::wstring ico = ufile::applicationDir() + L"imagecache\\" + package + L".ico";
    if (!ufile::pathFileExist(ico)) {
        CxImage png(CXIMAGE_FORMAT_PNG);
        if (png.Load(iconPath(package).c_str(), CXIMAGE_FORMAT_PNG))
            png.Save(ico.c_str(), CXIMAGE_FORMAT_ICO);
    }
    return ico;
}

// Destroys the pictures, so pointers handed out by getImage must not be used afterwards.
void IconCache::clear() {
    images_.clear();
}
