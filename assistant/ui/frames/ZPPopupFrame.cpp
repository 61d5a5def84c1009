/*
 * Creates small windows that manage their own lifetime and gives subclasses access to skin
 * controls by name. The lookups tolerate a missing control: reading gives null or an empty string,
 * and writing does nothing.
 */
#include "assistant/ui/frames/ZPPopupFrame.h"

#include "windowkit/UIButton.h"

using namespace windowkit;

namespace {

const UINT kIconId = 107;

}  // namespace

bool ZPPopupFrame::open(HWND owner, const wchar_t* title, std::function<void()> finalCallback) {
    if (!Create(owner, title, WS_POPUPWINDOW, 0))
        return false;
    // Set only after Create succeeded, so OnFinalMessage cannot delete an object that open()
    // leaves to its caller.
    created_ = true;
    finalCallback_ = std::move(finalCallback);
    CenterWindow();
    SetIcon(kIconId);
    return true;
}

CControlUI* ZPPopupFrame::control(const wchar_t* name) {
    return m_PaintManager.FindControl(name);
}

COptionUI* ZPPopupFrame::option(const wchar_t* name) {
    CControlUI* c = control(name);
    return c ? static_cast<COptionUI*>(c->GetInterface(L"Option")) : nullptr;
}

void ZPPopupFrame::select(const wchar_t* name) {
    if (COptionUI* o = option(name))
        o->Selected(true);
}

std::wstring ZPPopupFrame::text(const wchar_t* name) {
    CControlUI* c = control(name);
    return c ? c->GetText() : std::wstring();
}

void ZPPopupFrame::setText(const wchar_t* name, const std::wstring& text) {
    if (CControlUI* c = control(name))
        c->SetText(text);
}

void ZPPopupFrame::OnFinalMessage(HWND hWnd) {
    // Moved to a local first, so the callback no longer depends on this object while it runs. The
    // deletion must stay last, after the base class has finished.
    const std::function<void()> callback = std::move(finalCallback_);
    if (callback)
        callback();
    WindowImplBase::OnFinalMessage(hWnd);
    if (created_)
        delete this;
}
