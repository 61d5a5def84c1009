#include "assistant/ui/update/ZPUpdateView.h"

#include <utility>

#include "assistant/ui/update/ZPUpdateFrame.h"

ZPUpdateView::ZPUpdateView(std::function<HWND()> ownerWindow) : ownerWindow_(std::move(ownerWindow)) {}

ZPUpdateView::~ZPUpdateView() {
    stop();
}

bool ZPUpdateView::beginCheck(bool silent) {
    if (!frame_) {
        frame_ = ZPUpdateFrame::create(ownerWindow_ ? ownerWindow_() : nullptr, ZPUpdateImpl::updaterPath(),
                                       [this](bool done) {
                                           frame_ = nullptr;
                                           update_.updateFinished(done);
                                       });
        if (!frame_)
            return false;
    }
    if (!silent) {
        frame_->CenterWindow();
        frame_->ShowWindow(true, true);
    }
    // A download under way keeps its page: checking again would only offer
    // the same download a second time.
    if (frame_->downloading())
        return false;
    frame_->showChecking();
    return true;
}

void ZPUpdateView::checked(bool newer, const std::wstring& version, const std::wstring& url) {
    if (!frame_)
        return;
    if (!newer) {
        frame_->showLatest();  // a hidden window stays hidden
        return;
    }
    frame_->showNewVersion(version, url);
    frame_->CenterWindow();
    frame_->ShowWindow(true, true);
}

void ZPUpdateView::stop() {
    update_.stop();
    if (frame_)
        DestroyWindow(frame_->GetHWND());  // its last message forgets it here
}
