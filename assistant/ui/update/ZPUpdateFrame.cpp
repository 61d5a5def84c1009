/*
 * Leads the update window through its pages, downloads the updater on a worker thread and tells
 * the creator once how it ended. The worker leaves the controls alone: it posts progress, complete
 * or refused messages, and HandleCustomMessage turns them into page and bar changes on the
 * window's thread. A complete download calls finish(true) there and then ends the message loop.
 * Closing the window leads to OnFinalMessage, which stops the download before the object deletes
 * itself. Both ways go through finish, which gives up the callback on its first use.
 */
#include "assistant/ui/update/ZPUpdateFrame.h"

#include "assistant/services/DownloadedProgram.h"
#include "assistant/ui/ZPSkin.h"
#include "utility/log/logger.h"
#include "utility/thread/Runable.h"
#include "windowkit/UIContainer.h"
#include "windowkit/UIProgress.h"

using utility::logger;
using namespace windowkit;

namespace {
const int kDownloadAttempts = 3;
const DWORD kRetryWaitMs = 1000;
const int kAnimationFrames = 9;
}  // namespace

ZPUpdateFrame::ZPUpdateFrame(const std::wstring& target, Finished updateFinished)
    : target_(target), updateFinished_(std::move(updateFinished)) {}

ZPUpdateFrame* ZPUpdateFrame::create(HWND owner, const std::wstring& target, Finished updateFinished) {
    auto* frame = new ZPUpdateFrame(target, std::move(updateFinished));
    if (!frame->Create(owner, L"手游助手更新", WS_POPUPWINDOW, 0)) {
        logger::doLog(logger::kError, L"update window not created, error = %d", static_cast<int>(GetLastError()));
        delete frame;
        return nullptr;
    }
    frame->SetIcon(kIconId);
    return frame;
}

LPCWSTR ZPUpdateFrame::GetResourceID() const {
    return MAKEINTRESOURCEW(ZPSkin::kResourceId);
}

void ZPUpdateFrame::showChecking() {
    selectPage(PageChecking);
    // Starting from 0 makes each check begin with picture 1. That picture is set by hand, because
    // the timer brings the next one only after kAnimationMs.
    animationFrame_ = 0;
    nextAnimationFrame();
    animation_.setTimer(kAnimationMs, [this] { nextAnimationFrame(); });
}

void ZPUpdateFrame::showLatest() {
    selectPage(PageLatest);
}

void ZPUpdateFrame::showNewVersion(const std::wstring& version, const std::wstring& url) {
    url_ = url;
    if (CControlUI* label = m_PaintManager.FindControl(L"newVersionLabel"))
        label->SetText(L"检测到新版本 " + version);
    selectPage(PageNewVersion);
}

void ZPUpdateFrame::startDownload() {
    if (downloader_.running())
        return;
    selectPage(PageDownloading);
    if (auto* bar = static_cast<CProgressUI*>(m_PaintManager.FindControl(L"downloadPlayerProcess")))
        bar->SetValue(0);
    // The handle and the address are copied on the main thread and travel inside the task, so the
    // worker reads neither m_hWnd nor url_, which the main thread may change meanwhile.
    const HWND window = m_hWnd;
    const std::wstring url = url_;
    downloader_.start(newFunctionRunable([this, window, url] { threadProcDownload(window, url); }));
}

int ZPUpdateFrame::currentPage() const {
    auto* tab = static_cast<CTabLayoutUI*>(m_PaintManager.FindControl(L"maintab"));
    return tab ? tab->GetCurSel() : -1;
}

int ZPUpdateFrame::progress() const {
    auto* bar = static_cast<CProgressUI*>(m_PaintManager.FindControl(L"downloadPlayerProcess"));
    return bar ? bar->GetValue() : -1;
}

void ZPUpdateFrame::selectPage(Page page) {
    if (auto* tab = static_cast<CTabLayoutUI*>(m_PaintManager.FindControl(L"maintab")))
        tab->SelectItem(page);
    // The animation shows only on the checking page.
    if (page != PageChecking)
        animation_.killTimer();
}

void ZPUpdateFrame::nextAnimationFrame() {
    // Cycles from 1 to 9: 0 gives 1, 8 gives 9, and 9 % 9 + 1 gives 1 again. The picture names
    // therefore count from 1, not 0.
    animationFrame_ = animationFrame_ % kAnimationFrames + 1;
    if (CControlUI* busy = m_PaintManager.FindControl(L"loadingBgControl"))
        busy->SetBkImage(L"loadingIcon/ad_loading0" + std::to_wstring(animationFrame_) + L".png");
}

void ZPUpdateFrame::Notify(TNotifyUI& msg) {
    if (msg.sType == L"click" && msg.pSender) {
        const std::wstring& name = msg.pSender->GetName();
        if (name == L"updateSureBtn" || name == L"retryBtn") {
            startDownload();
            return;
        }
        if (name == L"cancelBtn") {
            Close(IDCANCEL);
            return;
        }
    }
    WindowImplBase::Notify(msg);
}

// The updater is ready only once download2file has answered: the whole body
// is written and closed under its final name. It must then pass the
// check every downloaded program passes; one that fails is deleted, logged
// and shown to the user, who may fetch it again: fetching it again at once
// would most likely give the same file.
void ZPUpdateFrame::threadProcDownload(HWND window, std::wstring url) {
    // Both members are set before download2file can call onProgress. The new throttle keeps the
    // state of an earlier download from holding back reports of this one.
    postTo_ = window;
    progress_ = utility::ProgressThrottle(utility::ProgressThrottle::kShowIntervalMs);
    for (int attempt = 0; attempt < kDownloadAttempts; ++attempt) {
        if (downloader_.download2file(url, target_, this)) {
            ::PostMessageW(window, downloadedprogram::check(target_) ? kCompleteMessage : kRefusedMessage, 0, 0);
            return;
        }
        if (!downloader_.waitFor(kRetryWaitMs))
            return;  // the window is closing
    }
    logger::doLog(logger::kError, L"updater download from %s failed %d times", url.c_str(), kDownloadAttempts);
}

void ZPUpdateFrame::onProgress(int received, int total) {
    if (progress_.update(received, total))
        ::PostMessageW(postTo_, kProgressMessage, static_cast<WPARAM>(received), static_cast<LPARAM>(total));
}

LRESULT ZPUpdateFrame::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    if (uMsg != kProgressMessage && uMsg != kCompleteMessage && uMsg != kRefusedMessage)
        return WindowImplBase::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
    bHandled = true;
    if (uMsg == kRefusedMessage) {
        selectPage(PageRefused);
        return 0;
    }
    auto* bar = static_cast<CProgressUI*>(m_PaintManager.FindControl(L"downloadPlayerProcess"));
    if (uMsg == kProgressMessage) {
        const int received = static_cast<int>(wParam);
        const int total = static_cast<int>(lParam);
        // A total of zero or less gives no percentage, so the bar stays where it is. Dividing as
        // double avoids the int overflow that received * 100 would reach beyond about 21 MB; 512
        // of 2048 bytes gives 25.
        if (bar && total > 0)
            bar->SetValue(static_cast<int>(static_cast<double>(received) / total * 100.0));
        return 0;
    }
    if (bar)
        bar->SetValue(100);
    downloadComplete_ = true;
    finish(true);
    logger::doLog(logger::kPerf, L"updater ready, the assistant ends for the update");
    PostQuitMessage(0);
    return 0;
}

void ZPUpdateFrame::finish(bool done) {
    Finished finished;
    // The callback is moved out before it runs, so a call that leads back here, for instance by
    // closing the window, finds it empty and does nothing.
    finished.swap(updateFinished_);
    if (finished)
        finished(done);
}

void ZPUpdateFrame::OnFinalMessage(HWND hWnd) {
    // The download ends first, so that nothing completes behind a closed window.
    downloader_.stop();
    animation_.killTimer();
    // Reports false unless the complete message was handled; after a success the callback is
    // already used up. The delete comes last because the base class still works on this object,
    // which create made with new.
    finish(downloadComplete_);
    WindowImplBase::OnFinalMessage(hWnd);
    delete this;
}
