/*
 * Shows the licence taken from a resource of the running program: the text goes into the edit
 * control when the window is set up, and the confirm button closes the window.
 */
#include "installer/ProtocolWnd.h"

#include "installer/ZPMainFrame.h"
#include "windowkit/UIEdit.h"

namespace {

// The whole resource as UTF-16 text, its byte-order mark dropped.
std::wstring licenceText() {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(ProtocolWnd::kLicenceResourceId), L"TXT");
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    if (!loaded)
        return std::wstring();
    const auto* text = static_cast<const wchar_t*>(LockResource(loaded));
    // The resource size is in bytes and no terminator is relied on: 10 bytes give 5 characters.
    std::wstring licence(text, SizeofResource(module, found) / sizeof(wchar_t));
    if (!licence.empty() && licence[0] == 0xFEFF)
        licence.erase(0, 1);
    return licence;
}

}  // namespace

LPCWSTR ProtocolWnd::GetResourceID() const {
    return MAKEINTRESOURCEW(ZPMainFrame::kSkinResourceId);
}

void ProtocolWnd::InitWindow() {
    if (auto* edit = static_cast<windowkit::CEditUI*>(m_PaintManager.FindControl(L"protocoledit")))
        edit->SetText(licenceText());
}

void ProtocolWnd::Notify(windowkit::TNotifyUI& msg) {
    if (msg.sType == L"click" && msg.pSender && msg.pSender->GetName() == L"confirmprotocolbtn") {
        Close(IDOK);
        return;
    }
    WindowImplBase::Notify(msg);
}

// owner_ is a member, so it must be used before the delete. The window has to be created with new.
void ProtocolWnd::OnFinalMessage(HWND) {
    owner_.onProtocolClosed();
    delete this;
}
