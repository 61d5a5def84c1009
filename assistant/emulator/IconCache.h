#pragma once

#include <map>
#include <memory>
#include <string>

class CxImage;

// Icon files of packages below "imagecache" and the pictures loaded from
// them. Main thread only.
class IconCache {
public:
    static IconCache& instance();
    ~IconCache();

    // Creates the "imagecache" folder when it is missing.
    void init();

    // application folder + "imagecache\" + package + ".png"; "app_icon.png"
    // for an empty package.
    static std::wstring iconPath(const std::wstring& package);
    static std::wstring apkIconPath(const std::wstring& package);

    // The package's picture, loaded once; null when no icon file exists. The
    // cache keeps ownership.
    CxImage* getImage(const std::wstring& package);

    // The ".ico" made from the cached PNG, for desktop shortcuts.
    std::wstring makeIcon(const std::wstring& package);

    void clear();

private:
    IconCache() = default;
    std::map<std::wstring, std::unique_ptr<CxImage>> images_;
};
