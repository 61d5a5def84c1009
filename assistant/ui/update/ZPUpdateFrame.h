#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "utility/http/CHttpDownloader.h"
#include "utility/http/ProgressThrottle.h"
#include "utility/thread/Timer.h"
#include "windowkit/WindowImplBase.h"

// The update window: a running check, "already the latest", a newer version
// with its question, and the download of the updater with its progress. It
// downloads the updater itself when the user agrees and deletes itself when
// closed. Main thread, except the download on its own worker.
class ZPUpdateFrame : public windowkit::WindowImplBase, public utility::CHttpDownloader::IHttpDownloadSink {
public:
    enum Page { PageChecking = 0, PageLatest = 1, PageNewVersion = 2, PageDownloading = 3, PageRefused = 4 };
    // Posted by the download worker: progress (received, total bytes), the
    // updater complete on disk and accepted by its check, and the updater
    // complete but refused by it.
    static const UINT kProgressMessage = 1127;
    static const UINT kCompleteMessage = 1128;
    static const UINT kRefusedMessage = 1129;
    static const UINT kIconId = 107;
    static const UINT kAnimationMs = 100;

    // Called with true once the updater is ready, with false when the window
    // closes without it; then the window forgets its creator.
    using Finished = std::function<void(bool done)>;

    // Creates the hidden window owned by owner; the updater is downloaded to
    // target. Null when the window could not be made.
    static ZPUpdateFrame* create(HWND owner, const std::wstring& target, Finished updateFinished);

    // Page 0 with its busy animation running.
    void showChecking();
    // Page 1.
    void showLatest();
    // Page 2 with the version, keeping the updater's address for the download.
    void showNewVersion(const std::wstring& version, const std::wstring& url);
    // Page 3, and the download starts ("立即更新", or "重新下载" after a
    // refused one).
    void startDownload();

    int currentPage() const;
    bool downloading() const { return downloader_.running(); }
    int progress() const;

    void Notify(windowkit::TNotifyUI& msg) override;

protected:
    LPCWSTR GetWindowClassName() const override { return L"zp_updateframe"; }
    UINT GetClassStyle() const override { return CS_HREDRAW | CS_VREDRAW; }
    std::wstring GetSkinFile() override { return L"xml_updateframe.xml"; }
    windowkit::UILIB_RESOURCETYPE GetResourceType() const override { return windowkit::UILIB_ZIPRESOURCE; }
    LPCWSTR GetResourceID() const override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
    void OnFinalMessage(HWND hWnd) override;

private:
    ZPUpdateFrame(const std::wstring& target, Finished updateFinished);

    void selectPage(Page page);
    void nextAnimationFrame();
    // Hands the callback its value once: the window forgets its creator.
    void finish(bool done);
    void threadProcDownload(HWND window, std::wstring url);
    // IHttpDownloadSink, on the download worker.
    void onProgress(int received, int total) override;

    std::wstring target_;
    Finished updateFinished_;
    std::wstring url_;
    utility::CHttpDownloader downloader_;
    utility::Timer animation_;
    int animationFrame_ = 0;
    // Download worker only: where progress goes, and how often.
    HWND postTo_ = nullptr;
    utility::ProgressThrottle progress_{utility::ProgressThrottle::kShowIntervalMs};
    bool downloadComplete_ = false;
};
