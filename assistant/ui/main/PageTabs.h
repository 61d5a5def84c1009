#pragma once

#include <windows.h>

#include "utility/thread/Timer.h"

class FrameContext;
class ZPGameCenter;
class ZPPackageModel;
class ZPWebPage;

// The three page tabs of the title bar, the two web pages they show (made on
// first use) and the loading animation over a page that is still loading.
class PageTabs {
public:
    enum Page { PageLocalGames = 0, PageGameCenter = 1, PagePackageCenter = 2 };
    static const UINT kLoadingFrameMs = 120;

    PageTabs(FrameContext& context, ZPGameCenter& gameCenter, ZPPackageModel& packageCenter);

    // Has both pages report their loads here; once the window's controls exist.
    void init();
    // Ends the animation for good.
    void stop();
    void select(int page);
    int current() const { return current_; }
    // Makes the page's browser when it has none and shows it, or the loading
    // animation while it loads.
    void ensure(ZPWebPage& page);
    // The page whose browser holds window (its host window or one inside),
    // or null.
    ZPWebPage* pageHolding(HWND window);

private:
    ZPWebPage* currentWebPage();
    void startLoading();
    void stopLoading();
    void nextLoadingFrame();
    void onPageLoaded();

    FrameContext& context_;
    ZPGameCenter& gameCenter_;
    ZPPackageModel& packageCenter_;
    utility::Timer loadingTimer_;
    int loadingFrame_ = 0;
    int current_ = PageGameCenter;
};
