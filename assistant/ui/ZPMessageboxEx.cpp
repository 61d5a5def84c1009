/*
 * Shows a two-line box whose button hands the second line to a copy function supplied by the
 * caller. open creates the window, fills the labels and shows it; Notify handles the button and
 * closes; OnFinalMessage then reports the closing and frees the object.
 */
#include "assistant/ui/ZPMessageboxEx.h"

#include "windowkit/UIControl.h"

#include "utility/log/logger.h"

using namespace windowkit;

ZPMessageboxEx::ZPMessageboxEx(HWND clipboardOwner, CopyText copyText)
    : m_clipboardOwner(clipboardOwner), m_copyText(std::move(copyText)) {}

ZPMessageboxEx* ZPMessageboxEx::open(HWND owner, const std::wstring& text1, const std::wstring& text2,
                                     CopyText copyText, std::function<void()> onClosed) {
    auto* box = new ZPMessageboxEx(owner, std::move(copyText));
    if (!box->Create(owner, L"\x63D0\x793A", WS_POPUPWINDOW, 0)) {  // "提示"
        delete box;
        return nullptr;
    }
    // Set only after Create succeeded, so that the delete on the failure path above is the only
    // one there.
    box->m_deletesItself = true;
    box->m_closeCallback = std::move(onClosed);
    box->CenterWindow();
    box->SetIcon(kIconId);
    box->setTexts(text1, text2);
    box->ShowWindow(true, true);
    return box;
}

void ZPMessageboxEx::setTexts(const std::wstring& text1, const std::wstring& text2) {
    if (CControlUI* label = m_PaintManager.FindControl(L"descriptlabel1"))
        label->SetText(text1);
    if (CControlUI* label = m_PaintManager.FindControl(L"descriptlabel2"))
        label->SetText(text2);
}

void ZPMessageboxEx::Notify(TNotifyUI& msg) {
    if (msg.sType == L"click" && msg.pSender && msg.pSender->GetName() == L"copyCodeBtn") {
        // The code is read back from the label, so what is copied is what the box shows. A failed
        // copy is only logged, and the box closes all the same.
        CControlUI* code = m_PaintManager.FindControl(L"descriptlabel2");
        if (code && m_copyText && !m_copyText(m_clipboardOwner, code->GetText()))
            utility::logger::doLog(utility::logger::kError, L"gift code not copied to the clipboard");
        Close(IDOK);
    }
    WindowImplBase::Notify(msg);
}

void ZPMessageboxEx::OnFinalMessage(HWND hWnd) {
    WindowImplBase::OnFinalMessage(hWnd);
    if (!m_deletesItself)
        return;
    if (m_closeCallback)
        m_closeCallback();
    delete this;
}
