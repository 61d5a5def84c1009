/*
 * Implements a push button on top of the label, and a check box or radio button on top of the push
 * button. Mouse events change a small set of state bits, and painting picks pictures and colours
 * from those bits. A release inside a pressed button ends in Activate, which raises "click"; the
 * option's override then changes its selection as well. Options sharing a group name find each
 * other through the group lists of the manager, so registration there has to follow each change of
 * group, manager or lifetime.
 */
#include "windowkit/UIButton.h"

#include "windowkit/UIAttr.h"
#include "windowkit/UIManager.h"
#include "windowkit/UIRender.h"

namespace windowkit {

CButtonUI::CButtonUI() {
    m_uTextStyle = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
}

void* CButtonUI::GetInterface(const std::wstring& name) {
    if (name == L"Button")
        return this;
    return CLabelUI::GetInterface(name);
}

// The base class decides whether activation is possible; the false result also stops
// COptionUI::Activate from changing the selection.
bool CButtonUI::Activate() {
    if (!CControlUI::Activate())
        return false;
    if (m_pManager)
        m_pManager->SendNotify(this, L"click");
    return true;
}

void CButtonUI::SetNormalImage(const std::wstring& image) {
    m_sNormalImage = image;
    Invalidate();
}

void CButtonUI::SetHotImage(const std::wstring& image) {
    m_sHotImage = image;
    Invalidate();
}

void CButtonUI::SetPushedImage(const std::wstring& image) {
    m_sPushedImage = image;
    Invalidate();
}

void CButtonUI::SetDisabledImage(const std::wstring& image) {
    m_sDisabledImage = image;
    Invalidate();
}

// A colour that does not parse makes its condition false, so the pair falls through to the label
// like an unknown name and the old colour stays.
void CButtonUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    DWORD color = 0;
    if (name == L"normalimage")
        SetNormalImage(value);
    else if (name == L"hotimage")
        SetHotImage(value);
    else if (name == L"pushedimage")
        SetPushedImage(value);
    else if (name == L"disabledimage")
        SetDisabledImage(value);
    else if (name == L"hottextcolor" && UIAttr::parseColor(value, color))
        m_dwHotTextColor = color;
    else if (name == L"pushedtextcolor" && UIAttr::parseColor(value, color))
        m_dwPushedTextColor = color;
    else if (name == L"hotbkcolor" && UIAttr::parseColor(value, color))
        m_dwHotBkColor = color;
    else
        CLabelUI::SetAttribute(name, value);
}

void CButtonUI::DoEvent(TEventUI& event) {
    const bool inside = PtInRect(&m_rcItem, event.ptMouse) != FALSE;
    switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
        if (m_bEnabled && inside) {
            // The two bits differ in purpose: kCaptured remembers that the press began here,
            // kPushed says whether the button is drawn pressed at the moment.
            m_uButtonState |= kPushed | kCaptured;
            Invalidate();
        }
        return;
    case UIEVENT_MOUSEMOVE:
        if (m_uButtonState & kCaptured) {
            // Dragging out lifts the button and dragging back presses it again, while kCaptured
            // stays set until the button goes up.
            m_uButtonState = inside ? (m_uButtonState | kPushed) : (m_uButtonState & ~kPushed);
            Invalidate();
        }
        return;
    case UIEVENT_BUTTONUP:
        if (m_uButtonState & kCaptured) {
            // The bits are cleared before Activate, so code run by the click sees a released
            // button. A release outside clears them too but raises no click.
            m_uButtonState &= ~(kPushed | kCaptured);
            Invalidate();
            if (inside)
                Activate();
        }
        return;
    case UIEVENT_MOUSEENTER:
        if (m_bEnabled) {
            m_uButtonState |= kHot;
            Invalidate();
        }
        return;
    case UIEVENT_MOUSELEAVE:
        m_uButtonState &= ~kHot;
        Invalidate();
        return;
    case UIEVENT_SETCURSOR:
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        return;
    default:
        CLabelUI::DoEvent(event);
    }
}

DWORD CButtonUI::currentTextColor() const {
    if (m_bEnabled) {
        // A zero colour means not set. A pushed button without its own colour uses the hot one,
        // then the label's.
        if ((m_uButtonState & kPushed) && m_dwPushedTextColor)
            return m_dwPushedTextColor;
        if ((m_uButtonState & (kHot | kPushed)) && m_dwHotTextColor)
            return m_dwHotTextColor;
    }
    return CLabelUI::currentTextColor();
}

void CButtonUI::PaintBkColor(HDC hDC) {
    if (m_bEnabled && (m_uButtonState & kHot) && m_dwHotBkColor) {
        CRenderEngine::DrawColor(hDC, m_rcItem, m_dwHotBkColor);
        return;
    }
    CLabelUI::PaintBkColor(hDC);
}

// Each picture that cannot be drawn gives way to the next: a pressed, hot button without a pushed
// picture shows the hot one, and failing that the normal one.
void CButtonUI::PaintStatusImage(HDC hDC) {
    if (!m_bEnabled && DrawImage(hDC, m_sDisabledImage))
        return;
    if (m_bEnabled && (m_uButtonState & kPushed) && DrawImage(hDC, m_sPushedImage))
        return;
    if (m_bEnabled && (m_uButtonState & kHot) && DrawImage(hDC, m_sHotImage))
        return;
    DrawImage(hDC, m_sNormalImage);
}

COptionUI::~COptionUI() {
    // The group list holds plain pointers, so the option must leave it before it is gone.
    if (m_pManager && !m_sGroupName.empty())
        m_pManager->RemoveOptionGroup(m_sGroupName, this);
}

void* COptionUI::GetInterface(const std::wstring& name) {
    if (name == L"Option")
        return this;
    return CButtonUI::GetInterface(name);
}

void COptionUI::SetGroup(const std::wstring& group) {
    // Leaving the old group needs the old name, hence the removal before the assignment. Without a
    // manager just the name is kept, and SetManager registers the option later.
    if (m_pManager && !m_sGroupName.empty())
        m_pManager->RemoveOptionGroup(m_sGroupName, this);
    m_sGroupName = group;
    if (m_pManager && !m_sGroupName.empty())
        m_pManager->AddOptionGroup(m_sGroupName, this);
}

void COptionUI::SetManager(CPaintManagerUI* manager, CControlUI* parent) {
    // Runs before the base call because it compares with, and unregisters from, the manager held
    // so far.
    if (m_pManager != manager && !m_sGroupName.empty()) {
        if (m_pManager)
            m_pManager->RemoveOptionGroup(m_sGroupName, this);
        if (manager)
            manager->AddOptionGroup(m_sGroupName, this);
    }
    CButtonUI::SetManager(manager, parent);
    // The option is already selected, so this call changes nothing in itself; it clears the others
    // in the group it has just joined. Of several preselected options, the last to join stays
    // selected.
    if (m_bSelected)
        Selected(true, false);
}

// The others are cleared first, so their "selectchanged" is raised before this option's. The
// nested calls pass false and skip the group loop, which keeps the recursion one level deep.
void COptionUI::Selected(bool selected, bool sendNotify) {
    if (selected && m_pManager && !m_sGroupName.empty()) {
        // Copy: notifications may change the group.
        const std::vector<COptionUI*> group = m_pManager->GetOptionGroup(m_sGroupName);
        for (COptionUI* other : group) {
            if (other != this && other->IsSelected())
                other->Selected(false, sendNotify);
        }
    }
    if (m_bSelected == selected)
        return;
    m_bSelected = selected;
    Invalidate();
    if (sendNotify && m_pManager)
        m_pManager->SendNotify(this, L"selectchanged");
}

bool COptionUI::Activate() {
    if (!CButtonUI::Activate())
        return false;
    // "click" has been raised by now, before "selectchanged". An ungrouped option toggles; a
    // grouped one can only be switched on, so clicking the selected radio button leaves it
    // selected.
    Selected(m_sGroupName.empty() ? !m_bSelected : true);
    return true;
}

void COptionUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    bool flag = false;
    if (name == L"group")
        SetGroup(value);
    else if (name == L"selected" && UIAttr::parseBool(value, flag))
        Selected(flag, false);
    else if (name == L"selectedimage")
        m_sSelectedImage = value;
    else if (name == L"selectedhotimage")
        m_sSelectedHotImage = value;
    else
        CButtonUI::SetAttribute(name, value);
}

// Selected pictures come first, and an option that has none looks like an ordinary button.
void COptionUI::PaintStatusImage(HDC hDC) {
    if (m_bSelected) {
        if ((m_uButtonState & kHot) && DrawImage(hDC, m_sSelectedHotImage))
            return;
        if (DrawImage(hDC, m_sSelectedImage))
            return;
    }
    CButtonUI::PaintStatusImage(hDC);
}

}  // namespace windowkit
