/*
 * Runs a skinned box from creation to self-deletion. Construction disables the owner, a successful
 * createWindow passes deletion to the window's final message, and closing or destruction gives the
 * owner back. All boxes share two unlocked tables, the open texts and the number of boxes holding
 * each owner, so they belong to one thread. A click on a button runs its callback first and then
 * closes the box.
 */
#include "assistant/ui/msg/MessageBoxWindow.h"

#include "assistant/ui/msg/CSelectionUI.h"
#include "windowkit/UIContainer.h"
#include "windowkit/UILabel.h"

#include "utility/log/logger.h"

#include <map>
#include <set>

using namespace windowkit;

namespace msg {

WORD MessageBoxWindow::s_resourceId = 129;


namespace {

std::set<std::wstring>& openTexts() {
    static std::set<std::wstring> texts;
    return texts;
}

// Boxes open per owner. Several boxes may share one owner; it stays disabled
// until the last of them closes, so no question is left open over a window
// that takes input again.
std::map<HWND, int>& ownerHolds() {
    static std::map<HWND, int> holds;
    return holds;
}

}  // namespace

// Without an owner nothing is counted or disabled, and releaseOwner later does nothing.
MessageBoxWindow::MessageBoxWindow(HWND owner, const std::wstring& skinFile) : m_owner(owner), m_skinFile(skinFile) {
    if (m_owner) {
        ++ownerHolds()[m_owner];
        m_holdsOwner = true;
        EnableWindow(m_owner, FALSE);
    }
}

MessageBoxWindow::~MessageBoxWindow() {
    releaseOwner();
    // The text is empty until setText has run, so a box that failed to open releases nothing here
    // and show returns the claim itself.
    if (!m_text.empty())
        releaseText(m_text);
}

bool MessageBoxWindow::createWindow() {
    if (!Create(m_owner, L"", 0, 0))
        return false;
    // Set only after Create succeeded. Until then OnFinalMessage leaves the object alone, so the
    // caller's delete after a failure is not a second one.
    m_deletesItself = true;
    return true;
}

// Reached from both OnClose and the destructor; clearing m_holdsOwner first makes each box count
// down only once. With two boxes on one owner the first release takes the count from 2 to 1 and
// leaves the owner disabled, the second takes it to 0 and enables it.
void MessageBoxWindow::releaseOwner() {
    if (!m_holdsOwner)
        return;
    m_holdsOwner = false;
    auto it = ownerHolds().find(m_owner);
    if (it != ownerHolds().end() && --it->second > 0)
        return;
    // Erased rather than kept at zero, as Windows may reuse the handle value for another window.
    if (it != ownerHolds().end())
        ownerHolds().erase(it);
    EnableWindow(m_owner, TRUE);
}

void MessageBoxWindow::OnFinalMessage(HWND hWnd) {
    WindowImplBase::OnFinalMessage(hWnd);
    // Must stay the last step, since no member may be touched after the delete.
    if (m_deletesItself)
        delete this;
}

LRESULT MessageBoxWindow::OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    // Before the window goes, so that the owner is the one activated next.
    releaseOwner();
    return WindowImplBase::OnClose(uMsg, wParam, lParam, bHandled);
}

void MessageBoxWindow::setIcon(const std::wstring&) {}

void MessageBoxWindow::setTitle(const std::wstring& title) {
    if (CControlUI* label = m_PaintManager.FindControl(L"titlelabel"))
        label->SetText(title);
}

void MessageBoxWindow::setText(const std::wstring& text) {
    // Stored even if the layout has no label, because the destructor needs it to release the
    // claimed text.
    m_text = text;
    CControlUI* label = m_PaintManager.FindControl(L"descriptlabel");
    if (!label)
        return;
    label->SetAttribute(L"align", L"center");
    label->SetAttribute(L"valign", L"vcenter");
    label->SetAttribute(L"multiline", L"true");
    label->SetAttribute(L"showhtml", L"true");
    label->SetText(text);
}

void MessageBoxWindow::setCloseCallback(std::function<void()> callback) {
    m_closeCallback = std::move(callback);
}

// The bar's last item stays last: if the layout starts with two items, the first button goes in at
// index 1 and the second at index 2.
void MessageBoxWindow::addButton(const MessageButton& button) {
    auto* bar = static_cast<CContainerUI*>(m_PaintManager.FindControl(L"bottombar"));
    if (!bar) {
        utility::logger::doLog(utility::logger::kError, L"message box layout %s has no bottombar", m_skinFile.c_str());
        return;
    }
    // Before the bar's last spacer: the buttons stay centred in their order.
    bar->AddAt(new CSelectionUI(button), bar->GetCount() - 1);
}

void MessageBoxWindow::Notify(TNotifyUI& msg) {
    if (msg.sType == L"click" && msg.pSender) {
        // The close button only runs its callback here; the message then goes on to the base class
        // at the end.
        if (msg.pSender->GetName() == L"closebtn") {
            if (m_closeCallback)
                m_closeCallback();
        } else if (auto* selection = static_cast<CSelectionUI*>(msg.pSender->GetInterface(L"Selection"))) {
            // Callback and handle are copied to locals because the callback may destroy the box,
            // and with it the button that holds the function.
            const std::function<void()> callback = selection->callback();
            const HWND hWnd = m_hWnd;
            if (callback)
                callback();
            // The callback may have taken the box down with its owner.
            if (!IsWindow(hWnd))
                return;
            ShowWindow(false);
            Close(IDOK);
        }
    }
    WindowImplBase::Notify(msg);
}

bool MessageBoxWindow::isTextOpen(const std::wstring& text) {
    return openTexts().count(text) != 0;
}

bool MessageBoxWindow::claimText(const std::wstring& text) {
    // Test and insertion are one step: second is true only if the text was not in the set yet.
    return openTexts().insert(text).second;
}

void MessageBoxWindow::releaseText(const std::wstring& text) {
    openTexts().erase(text);
}

}  // namespace msg
