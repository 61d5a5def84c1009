/*
 * Switches the main window between the local games and two web pages whose browsers are created on
 * first use. select() hides both browsers, then shows the wanted one or a loading animation until
 * the page reports that it has loaded. Reports from either page arrive at onPageLoaded(), which
 * judges by current_ alone. init() has to run before the first selection so that the pages can
 * report.
 */
#include "assistant/ui/main/PageTabs.h"

#include <string>

#include "assistant/ui/browser/CWebBrowser.h"
#include "assistant/ui/main/FrameContext.h"
#include "assistant/ui/pages/ZPGameCenter.h"
#include "assistant/ui/pages/ZPPackageModel.h"
#include "utility/log/logger.h"
#include "utility/thread/Runable.h"
#include "windowkit/UIButton.h"

using namespace windowkit;
using utility::logger;

namespace {

// The web page starts below this height, which keeps the title and tabs uncovered.
const int kTitleHeight = 70;

struct Tab {
    const wchar_t* name;
    const wchar_t* file;
};
const Tab kTabs[] = {
    {L"btnLocationGame", L"locationgame.png"},
    {L"btnWebGame", L"webgame.png"},
    {L"packageCenterBtn", L"packagecenter.png"},
};

// The picture holds its states side by side, each 180 wide and 70 high: state 1 gives the source
// "180,0,360,70". States 0, 1 and 2 serve as normal, hot and pushed.
std::wstring tabImage(const wchar_t* file, int state) {
    return std::wstring(L"file='") + file + L"' source='" + std::to_wstring(state * 180) + L",0," +
           std::to_wstring(state * 180 + 180) + L",70'";
}

void showBrowser(ZPWebPage& page) {
    logger::doLog(logger::kPerf, L"show browser");
    ShowWindow(page.browser()->hostWindow(), SW_SHOW);
    page.browser()->activate();
}

}  // namespace

PageTabs::PageTabs(FrameContext& context, ZPGameCenter& gameCenter, ZPPackageModel& packageCenter)
    : context_(context), gameCenter_(gameCenter), packageCenter_(packageCenter) {}

void PageTabs::init() {
    for (ZPWebPage* page : {static_cast<ZPWebPage*>(&gameCenter_), static_cast<ZPWebPage*>(&packageCenter_)}) {
        page->onPageLoaded = [this] { onPageLoaded(); };
        page->onPageLoading = [this] { startLoading(); };
    }
}

// Only the timer ends here; unlike stopLoading(), no control is touched.
void PageTabs::stop() {
    loadingTimer_.killTimer();
}

void PageTabs::select(int page) {
    // Comes before ensure(), which may start the animation again for the new page.
    stopLoading();
    for (ZPWebPage* web : {static_cast<ZPWebPage*>(&gameCenter_), static_cast<ZPWebPage*>(&packageCenter_)}) {
        // A page not opened yet has no browser, and one without a host window has nothing to hide.
        if (web->browser() && web->browser()->hostWindow())
            ShowWindow(web->browser()->hostWindow(), SW_HIDE);
    }
    if (page == PageGameCenter)
        ensure(gameCenter_);
    else if (page == PagePackageCenter)
        ensure(packageCenter_);

    for (int i = 0; i < 3; ++i) {
        auto* tab = static_cast<CButtonUI*>(context_.control(kTabs[i].name));
        if (!tab)
            continue;
        // The selected tab keeps its pressed look.
        tab->SetNormalImage(tabImage(kTabs[i].file, i == page ? 2 : 0));
        tab->SetHotImage(tabImage(kTabs[i].file, i == page ? 2 : 1));
        tab->SetPushedImage(tabImage(kTabs[i].file, 2));
    }
    for (int line = 1; line <= 4; ++line) {
        const std::wstring lineName = L"vLine" + std::to_wstring(line);
        context_.setVisible(lineName.c_str(), line == page + 1 || line == page + 2);
    }
    context_.setVisible(L"localtionGamePage", page == PageLocalGames);
    if (page == PageLocalGames)
        context_.setVisible(L"loadingLayout", false);
    // Choosing the tab that is already open reloads it. The comparison needs the previous page, so
    // current_ may only be updated afterwards.
    if (page == PageGameCenter && current_ == PageGameCenter)
        gameCenter_.refresh(std::wstring());
    else if (page == PagePackageCenter && current_ == PagePackageCenter)
        packageCenter_.refresh(std::wstring());
    current_ = page;
}

// In a client area 800 high the browser reaches from 70 to 796. The size is taken at creation; a
// later call reuses the existing browser.
void PageTabs::ensure(ZPWebPage& page) {
    if (!page.browser()) {
        RECT rc{};
        GetClientRect(context_.window(), &rc);
        rc.top = kTitleHeight;
        rc.bottom -= 4;
        page.createPage(&context_.manager(), rc);
    }
    // The browser is tested again because createPage() need not have produced one. Showing it is
    // then left to onPageLoaded().
    if (!page.loaded() || !page.browser()) {
        startLoading();
        return;
    }
    showBrowser(page);
}

// Finds the page whose host window is the given window or an ancestor of it. A null window belongs
// to no page.
ZPWebPage* PageTabs::pageHolding(HWND window) {
    for (ZPWebPage* page : {static_cast<ZPWebPage*>(&gameCenter_), static_cast<ZPWebPage*>(&packageCenter_)}) {
        const HWND host = page->browser() ? page->browser()->hostWindow() : nullptr;
        if (host && window && (window == host || IsChild(host, window)))
            return page;
    }
    return nullptr;
}

ZPWebPage* PageTabs::currentWebPage() {
    if (current_ == PageGameCenter)
        return &gameCenter_;
    if (current_ == PagePackageCenter)
        return &packageCenter_;
    return nullptr;
}

void PageTabs::startLoading() {
    context_.setVisible(L"loadingLayout", true);
    // The timer first fires after an interval, so the first frame is drawn directly below.
    loadingTimer_.setTimer(kLoadingFrameMs, newRunable(this, &PageTabs::nextLoadingFrame));
    nextLoadingFrame();
}

void PageTabs::stopLoading() {
    context_.setVisible(L"loadingLayout", false);
    loadingTimer_.killTimer();
}

void PageTabs::nextLoadingFrame() {
    // Runs from 1 to 9 and round again: 3 becomes 4, and 9 becomes 1. The file name has room for
    // one digit after its fixed zero.
    loadingFrame_ = loadingFrame_ % 9 + 1;
    if (CControlUI* image = context_.control(L"loadingImageControl"))
        image->SetBkImage(L"loadingicon/ad_loading0" + std::to_wstring(loadingFrame_) + L".png");
}

// Either page reports here; only the current one is shown.
void PageTabs::onPageLoaded() {
    ZPWebPage* page = currentWebPage();
    // While the current page is still loading, a report from the other one changes nothing and the
    // animation goes on.
    if (!page || !page->loaded())
        return;
    stopLoading();
    if (page->browser())
        showBrowser(*page);
}
