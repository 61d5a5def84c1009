#pragma once

#include "windowkit/UIControl.h"

#include "utility/http/CHttpDownloader.h"
#include "utility/thread/Task.h"

#include <string>

class CxImage;

// A package's icon from the icon cache, downloaded into the cache when it is
// missing; the layout's background picture stands in until then.
class ZPImageControl : public windowkit::CControlUI {
public:
    static constexpr int kAttempts = 3;
    static constexpr DWORD kRetryWaitMs = 200;

    ~ZPImageControl() override;

    void setImage(const std::wstring& url, const std::wstring& package);
    // The picture shown; null while the default stands.
    CxImage* image() const { return m_image; }

    void PaintBkImage(HDC hDC) override;

private:
    // Runs on the downloader's thread.
    void downloadLoop(std::wstring url, std::wstring package);
    bool downloadIcon(const std::wstring& url, const std::wstring& package);
    // Back on the main thread after a download.
    void onIconArrived(std::wstring package);
    // The cache's picture when it is a usable one.
    void takeCachedImage(const std::wstring& package);

    CxImage* m_image = nullptr;  // owned by the icon cache
    std::wstring m_package;
    utility::CHttpDownloader m_downloader;
    utility::Task m_task;
};
