/*
 * Gives a control its stored state, default painting and event routing, which derived controls
 * override. Setters store a value, then ask the manager either to repaint the control's rectangle,
 * when only its look changed, or to lay the window out again, when its place or size may change.
 * Without a manager these requests do nothing, so a control can be configured before it is
 * attached. Layout comes back through SetPos, painting through DoPaint, and unhandled input climbs
 * the parent chain.
 */
#include "windowkit/UIControl.h"

#include "windowkit/UIAttr.h"
#include "windowkit/UIManager.h"
#include "windowkit/UIRender.h"

namespace windowkit {

CControlUI::CControlUI() = default;

// Derived parts are already destroyed here, so virtual calls made on this object during
// ReapObjects reach the CControlUI versions.
CControlUI::~CControlUI() {
    if (m_pManager)
        m_pManager->ReapObjects(this);
}

void* CControlUI::GetInterface(const std::wstring& name) {
    return name == L"Control" ? this : nullptr;
}

void CControlUI::SetText(const std::wstring& text) {
    if (m_sText == text)
        return;
    m_sText = text;
    Invalidate();
}

void CControlUI::SetVisible(bool visible) {
    if (m_bVisible == visible)
        return;
    m_bVisible = visible;
    // Focus is given up so that keys don't go on to a control that can't be seen.
    if (!visible && m_pManager && IsFocused())
        m_pManager->SetFocus(nullptr);
    // Invalidate skips hidden controls, so hiding relies on this layout request to refresh the
    // window.
    NeedUpdate();
}

void CControlUI::SetEnabled(bool enabled) {
    if (m_bEnabled == enabled)
        return;
    m_bEnabled = enabled;
    Invalidate();
}

bool CControlUI::IsFocused() const {
    return m_pManager && m_pManager->GetFocus() == this;
}

void CControlUI::SetFocus() {
    if (m_pManager)
        m_pManager->SetFocus(this);
}

void CControlUI::SetPos(const RECT& rc) {
    // Marks the old rectangle before it is overwritten; the call at the end marks the new one.
    // Without both, a moved control could leave its old image behind.
    Invalidate();
    m_rcItem = rc;
    // An inverted rectangle collapses to zero size: left 50 with right 30 becomes right 50, width
    // 0.
    if (m_rcItem.right < m_rcItem.left)
        m_rcItem.right = m_rcItem.left;
    if (m_rcItem.bottom < m_rcItem.top)
        m_rcItem.bottom = m_rcItem.top;
    Invalidate();
}

void CControlUI::SetFloat(bool f) {
    m_bFloat = f;
    NeedUpdate();
}

void CControlUI::SetFloatPos(const RECT& rc) {
    m_bFloat = true;
    m_rcFloat = rc;
    NeedUpdate();
}

void CControlUI::SetFixedWidth(int cx) {
    m_cxyFixed.cx = cx < 0 ? 0 : cx;
    NeedUpdate();
}

void CControlUI::SetFixedHeight(int cy) {
    m_cxyFixed.cy = cy < 0 ? 0 : cy;
    NeedUpdate();
}

void CControlUI::SetPadding(const RECT& rc) {
    m_rcPadding = rc;
    NeedUpdate();
}

// Ignores the available size. A fixed width of 80 with no fixed height gives {80, 0}, leaving the
// height to the layout.
SIZE CControlUI::EstimateSize(SIZE) {
    return m_cxyFixed;
}

void CControlUI::SetBkColor(DWORD color) {
    m_dwBackColor = color;
    Invalidate();
}

void CControlUI::SetBkImage(const std::wstring& image) {
    if (m_sBkImage == image)
        return;
    m_sBkImage = image;
    Invalidate();
}

void CControlUI::SetBorderColor(DWORD color) {
    m_dwBorderColor = color;
    Invalidate();
}

void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent) {
    m_pManager = manager;
    m_pParent = parent;
    // DoInit runs after both pointers are set, so it can use them. It runs again on each later
    // call whose manager has a paint window.
    if (manager && manager->GetPaintWindow())
        DoInit();
}

// A value that fails to parse makes its branch false, and no later branch has the same name, so
// the control stays unchanged. Unknown names are ignored too.
void CControlUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    RECT rc{};
    SIZE sz{};
    DWORD color = 0;
    bool flag = false;
    int number = 0;
    if (name == L"name") {
        SetName(value);
    } else if (name == L"text") {
        SetText(value);
    } else if (name == L"tooltip") {
        SetToolTip(value);
    } else if (name == L"pos" && UIAttr::parseRect(value, rc)) {
        // A fixed position also fixes the size, as layouts expect.
        m_rcFloat = rc;
        // A rectangle of 10, 10, 110, 40 gives width 100 and height 30. The float flag is left as
        // it was.
        SetFixedWidth(rc.right - rc.left);
        SetFixedHeight(rc.bottom - rc.top);
    } else if (name == L"float" && UIAttr::parseBool(value, flag)) {
        SetFloat(flag);
    } else if (name == L"padding" && UIAttr::parseRect(value, rc)) {
        SetPadding(rc);
    } else if (name == L"width" && UIAttr::parseInt(value, number)) {
        SetFixedWidth(number);
    } else if (name == L"height" && UIAttr::parseInt(value, number)) {
        SetFixedHeight(number);
    } else if (name == L"size" && UIAttr::parseSize(value, sz)) {
        SetFixedWidth(sz.cx);
        SetFixedHeight(sz.cy);
    } else if (name == L"bkcolor" && UIAttr::parseColor(value, color)) {
        SetBkColor(color);
    } else if (name == L"bordercolor" && UIAttr::parseColor(value, color)) {
        SetBorderColor(color);
    } else if (name == L"bordersize" && UIAttr::parseInt(value, number)) {
        m_nBorderSize = number;
    } else if (name == L"bkimage") {
        SetBkImage(value);
    } else if (name == L"visible" && UIAttr::parseBool(value, flag)) {
        SetVisible(flag);
    } else if (name == L"enabled" && UIAttr::parseBool(value, flag)) {
        SetEnabled(flag);
    } else if (name == L"mouse" && UIAttr::parseBool(value, flag)) {
        SetMouseEnabled(flag);
    }
}

void CControlUI::ApplyAttributeList(const std::wstring& list) {
    // Goes through the virtual SetAttribute, so attributes added by derived classes work in lists
    // too.
    UIAttr::forEachPair(list, [this](const std::wstring& n, const std::wstring& v) { SetAttribute(n, v); });
}

CControlUI* CControlUI::FindControlAt(POINT pt) {
    // PtInRect leaves out the right and bottom edges, so neighbours sharing an edge don't both
    // match. Disabled controls are still found.
    if (!m_bVisible || !m_bMouseEnabled || !PtInRect(&m_rcItem, pt))
        return nullptr;
    return this;
}

CControlUI* CControlUI::FindControlByName(const std::wstring& name) {
    return m_sName == name ? this : nullptr;
}

void CControlUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
    case UIEVENT_MOUSEENTER:
    case UIEVENT_MOUSELEAVE:
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS:
        // These belong to the control itself; the manager delivers them to
        // every control they concern.
        return;
    default:
        break;
    }
    if (m_pParent) {
        // The same event object is passed up, so changes made to it by one handler are seen by the
        // next.
        m_pParent->DoEvent(event);
    } else if (event.Type == UIEVENT_SETCURSOR) {
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    }
}

void CControlUI::DoPaint(HDC hDC, const RECT& rcPaint) {
    RECT test{};
    // An empty rectangle intersects nothing, so a control of zero size isn't painted.
    if (!IntersectRect(&test, &rcPaint, &m_rcItem))
        return;
    // Back to front: each step draws over the previous ones, which keeps the border on top.
    PaintBkColor(hDC);
    PaintBkImage(hDC);
    PaintStatusImage(hDC);
    PaintText(hDC);
    PaintBorder(hDC);
}

void CControlUI::PaintBkColor(HDC hDC) {
    // Colour 0 means no background, so whatever lies beneath stays visible.
    if (m_dwBackColor != 0)
        CRenderEngine::DrawColor(hDC, m_rcItem, m_dwBackColor);
}

void CControlUI::PaintBkImage(HDC hDC) {
    if (!m_sBkImage.empty())
        DrawImage(hDC, m_sBkImage);
}

void CControlUI::PaintStatusImage(HDC) {}

void CControlUI::PaintText(HDC) {}

void CControlUI::PaintBorder(HDC hDC) {
    if (m_nBorderSize > 0 && m_dwBorderColor != 0)
        CRenderEngine::DrawRect(hDC, m_rcItem, m_nBorderSize, m_dwBorderColor);
}

// Answers false without drawing when there is no manager, the string is empty or it can't be
// parsed.
bool CControlUI::DrawImage(HDC hDC, const std::wstring& image) {
    if (!m_pManager || image.empty())
        return false;
    TImageInfo info;
    if (!UIAttr::parseImage(image, info))
        return false;
    return CRenderEngine::DrawImage(hDC, m_pManager, m_rcItem, info);
}

void CControlUI::Invalidate() {
    if (m_pManager && m_bVisible)
        m_pManager->Invalidate(m_rcItem);
}

void CControlUI::NeedUpdate() {
    if (m_pManager)
        m_pManager->NeedUpdate();
}

// Only answers the question and changes nothing; the parents' state isn't considered.
bool CControlUI::Activate() {
    return m_bVisible && m_bEnabled;
}

}  // namespace windowkit
