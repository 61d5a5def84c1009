#pragma once

#include "windowkit/UIControl.h"

#include "assistant/emulator/IconLoader.h"

#include <string>

class CxImage;

// A package's icon from the icon cache, downloaded into the cache by the
// icon loader when it is missing; the layout's background picture stands in
// until then.
class ZPImageControl : public windowkit::CControlUI, public IconLoader::IWaiter {
public:
    ~ZPImageControl() override;

    void setImage(const std::wstring& url, const std::wstring& package);
    // The picture shown; null while the default stands.
    CxImage* image() const { return m_image; }

    void PaintBkImage(HDC hDC) override;
    void onIconArrived(const std::wstring& package) override;

private:
    // The cache's picture when it is a usable one.
    void takeCachedImage(const std::wstring& package);

    CxImage* m_image = nullptr;  // owned by the icon cache
    std::wstring m_package;
};
