/*
 * Keeps a native Windows edit child in step with a control of the layout tree. DoInit creates the
 * child once the manager has a window, ties it to the control through a window property and
 * replaces its window procedure; text and settings given before that wait in members. Afterwards
 * SetPos moves the child and updateNative decides whether it is seen. Input comes back in two
 * ways: editProc catches Return, and the manager forwards the child's notifications to
 * OnNativeCommand, which passes them on as the kit's own.
 */
#include "windowkit/UIEdit.h"

#include "windowkit/UIAttr.h"
#include "windowkit/UIManager.h"

#include "utility/log/logger.h"

namespace windowkit {

namespace {

// The manager finds the control behind a native edit by this same property name, so the two
// strings must stay equal.
const wchar_t kControlProp[] = L"windowkit.control";

}  // namespace

CEditUI::CEditUI() {
    m_rcTextPadding = RECT{4, 3, 4, 3};
}

CEditUI::~CEditUI() {
    // The child may already have gone with its parent window, hence IsWindow. The property is
    // removed first so that notifications raised during destruction find no control, and the
    // original procedure is put back to take the last messages.
    if (m_hWnd && IsWindow(m_hWnd)) {
        RemovePropW(m_hWnd, kControlProp);
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_oldProc));
        DestroyWindow(m_hWnd);
    }
    if (m_hBackBrush)
        DeleteObject(m_hBackBrush);
}

void* CEditUI::GetInterface(const std::wstring& name) {
    if (name == L"Edit")
        return this;
    return CLabelUI::GetInterface(name);
}

std::wstring CEditUI::GetText() const {
    if (!m_hWnd)
        return m_sText;
    const int length = GetWindowTextLengthW(m_hWnd);
    // The extra place takes the terminator GetWindowTextW writes; the resize drops it again.
    std::wstring text(length + 1, L'\0');
    GetWindowTextW(m_hWnd, &text[0], length + 1);
    text.resize(length);
    return text;
}

void CEditUI::SetText(const std::wstring& text) {
    m_sText = text;
    // Windows reports this on a single-line edit with EN_CHANGE, so setting text from code can
    // raise "textchanged" just as typing does.
    if (m_hWnd)
        SetWindowTextW(m_hWnd, text.c_str());
    updateNative();
}

void CEditUI::SetVisible(bool visible) {
    CLabelUI::SetVisible(visible);
    updateNative();
}

void CEditUI::SetEnabled(bool enabled) {
    CLabelUI::SetEnabled(enabled);
    if (m_hWnd)
        EnableWindow(m_hWnd, enabled);
}

void CEditUI::SetFocus() {
    if (!m_hWnd) {
        CLabelUI::SetFocus();
        return;
    }
    // updateNative hides an empty edit without the focus, and the EN_SETFOCUS branch does not show
    // it again, so it is shown here.
    if (IsVisible())
        ShowWindow(m_hWnd, SW_SHOWNA);
    ::SetFocus(m_hWnd);
}

void CEditUI::DoEvent(TEventUI& event) {
    if (event.Type == UIEVENT_BUTTONDOWN && m_hWnd && IsEnabled()) {
        SetFocus();
        return;
    }
    CLabelUI::DoEvent(event);
}

HBRUSH CEditUI::ColorNative(HDC hDC) {
    // Without a background colour the system's stays, and its text colour
    // with it: a light text colour meant for a dark layout would vanish.
    if (m_dwBackColor == 0)
        return nullptr;
    // Kit colours are 0xAARRGGBB, GDI's are 0x00BBGGRR: 0xFF336699 becomes RGB(0x33, 0x66, 0x99),
    // which is 0x00996633. Alpha is dropped.
    if (m_dwTextColor != 0)
        ::SetTextColor(hDC, RGB((m_dwTextColor >> 16) & 0xFF, (m_dwTextColor >> 8) & 0xFF, m_dwTextColor & 0xFF));
    const COLORREF back = RGB((m_dwBackColor >> 16) & 0xFF, (m_dwBackColor >> 8) & 0xFF, m_dwBackColor & 0xFF);
    ::SetBkColor(hDC, back);
    if (!m_hBackBrush)
        m_hBackBrush = CreateSolidBrush(back);
    return m_hBackBrush;
}

void CEditUI::SetReadOnly(bool readOnly) {
    m_bReadOnly = readOnly;
    if (m_hWnd)
        SendMessageW(m_hWnd, EM_SETREADONLY, readOnly, 0);
}

// WS_VISIBLE is left out, so the child starts hidden and updateNative decides when it appears.
DWORD CEditUI::nativeStyle() const {
    DWORD style = WS_CHILD | ES_AUTOHSCROLL;
    if (m_bPassword)
        style |= ES_PASSWORD;
    if (m_bReadOnly)
        style |= ES_READONLY;
    return style;
}

// Returns at once if the child exists or the manager has no window yet, so it may be called again
// later.
void CEditUI::DoInit() {
    if (m_hWnd || !m_pManager || !m_pManager->GetPaintWindow())
        return;
    m_hWnd = CreateWindowExW(0, L"EDIT", m_sText.c_str(), nativeStyle(), 0, 0, 0, 0, m_pManager->GetPaintWindow(),
                             nullptr, CResourceManager::GetInstance(), nullptr);
    if (!m_hWnd) {
        utility::logger::doLog(utility::logger::kError, L"edit control not created, error %u", GetLastError());
        return;
    }
    // The property must be set before the procedure is swapped, because editProc finds its control
    // through it and otherwise falls back to DefWindowProcW.
    SetPropW(m_hWnd, kControlProp, this);
    m_oldProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CEditUI::editProc)));
    SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_pManager->GetFont(m_iFont)), FALSE);
    SendMessageW(m_hWnd, EM_LIMITTEXT, m_nMaxChar, 0);
    EnableWindow(m_hWnd, m_bEnabled);
    // The child was created with zero size; this places it and settles its visibility.
    SetPos(m_rcItem);
}

void CEditUI::SetPos(const RECT& rc) {
    CLabelUI::SetPos(rc);
    if (!m_hWnd)
        return;
    // Padding {4, 3, 4, 3} turns an item of {10, 10, 110, 34} into a child at (14, 13), 92 wide
    // and 18 high.
    const RECT inner{rc.left + m_rcTextPadding.left, rc.top + m_rcTextPadding.top, rc.right - m_rcTextPadding.right,
                     rc.bottom - m_rcTextPadding.bottom};
    SetWindowPos(m_hWnd, nullptr, inner.left, inner.top, inner.right - inner.left, inner.bottom - inner.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    updateNative();
}

void CEditUI::updateNative() {
    if (!m_hWnd)
        return;
    // Hidden ancestors hide the edit too.
    bool shown = IsVisible() && m_rcItem.right - m_rcItem.left > m_rcTextPadding.left + m_rcTextPadding.right &&
                 (m_bNativeFocused || GetWindowTextLengthW(m_hWnd) > 0);
    for (CControlUI* p = m_pParent; p && shown; p = p->GetParent())
        shown = p->IsVisible();
    ShowWindow(m_hWnd, shown ? SW_SHOWNA : SW_HIDE);
}

// "readonly" reaches an existing child at once, while "password" and "maxchar" are only stored for
// DoInit to read. A value that does not parse falls through to the label.
void CEditUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    bool flag = false;
    int number = 0;
    if (name == L"normalimage")
        m_sNormalImage = value;
    else if (name == L"hotimage")
        m_sHotImage = value;
    else if (name == L"focusedimage")
        m_sFocusedImage = value;
    else if (name == L"readonly" && UIAttr::parseBool(value, flag))
        SetReadOnly(flag);
    else if (name == L"password" && UIAttr::parseBool(value, flag))
        m_bPassword = flag;
    else if (name == L"maxchar" && UIAttr::parseInt(value, number))
        m_nMaxChar = number;
    else
        CLabelUI::SetAttribute(name, value);
}

void CEditUI::PaintStatusImage(HDC hDC) {
    if (m_hWnd && GetFocus() == m_hWnd && DrawImage(hDC, m_sFocusedImage))
        return;
    DrawImage(hDC, m_sNormalImage);
}

void CEditUI::OnNativeCommand(WORD code) {
    if (!m_pManager)
        return;
    switch (code) {
    case EN_SETFOCUS:
        m_bNativeFocused = true;
        m_pManager->SetFocus(this);
        m_pManager->SendNotify(this, L"setfocus");
        Invalidate();
        break;
    case EN_KILLFOCUS:
        // Cleared before updateNative reads it: an edit left empty is hidden now, one with text
        // stays.
        m_bNativeFocused = false;
        updateNative();
        m_pManager->SendNotify(this, L"killfocus");
        Invalidate();
        break;
    case EN_CHANGE:
        // Keeps the base class's copy of the text current before listeners are told.
        m_sText = GetText();
        m_pManager->SendNotify(this, L"textchanged");
        break;
    default:
        break;
    }
}

LRESULT CALLBACK CEditUI::editProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<CEditUI*>(GetPropW(hWnd, kControlProp));
    if (!self)
        return DefWindowProcW(hWnd, uMsg, wParam, lParam);
    const bool singleLine = (GetWindowLongW(hWnd, GWL_STYLE) & ES_MULTILINE) == 0;
    if (singleLine && uMsg == WM_CHAR && wParam == VK_RETURN) {
        // A single-line edit beeps on Return; the window gets "return" instead.
        if (self->m_pManager)
            self->m_pManager->SendNotify(self, L"return");
        return 0;
    }
    return CallWindowProcW(self->m_oldProc, hWnd, uMsg, wParam, lParam);
}

// Set in the constructor because DoInit reads both when it creates the child.
CRichEditUI::CRichEditUI() {
    m_bReadOnly = true;
    m_nMaxChar = 0x7FFFFFFE;
}

void* CRichEditUI::GetInterface(const std::wstring& name) {
    if (name == L"RichEdit")
        return this;
    return CEditUI::GetInterface(name);
}

// Without ES_AUTOHSCROLL, long lines wrap at the edit's width instead of scrolling sideways.
DWORD CRichEditUI::nativeStyle() const {
    DWORD style = WS_CHILD | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL;
    if (m_bReadOnly)
        style |= ES_READONLY;
    return style;
}

}  // namespace windowkit
