/*
 * Implements a list with one current row, and the rows themselves. A press on a row finds the
 * owning list through the row's parent and calls SelectItem, which moves the selected state
 * between the two rows and notifies. The list keeps the selection as an index, so insertions and
 * removals have to correct it, while the row keeps its own selected and hot flags for painting and
 * takes the colours from the list.
 */
#include "windowkit/UIList.h"

#include "windowkit/UIAttr.h"
#include "windowkit/UIManager.h"
#include "windowkit/UIRender.h"

namespace windowkit {

CListUI::CListUI() {
    EnableScrollBar(true);
}

void* CListUI::GetInterface(const std::wstring& name) {
    if (name == L"List")
        return this;
    return CVerticalLayoutUI::GetInterface(name);
}

// Accepts -1 up to the last index. Choosing the current row again succeeds without a notification.
// With row 2 current, SelectItem(4) sends wParam 4 and lParam 2. An item that is not a
// ListContainerElement can be current too; it just gets no selected state.
bool CListUI::SelectItem(int index, bool sendNotify) {
    if (index < -1 || index >= GetCount())
        return false;
    if (index == m_iCurSel)
        return true;
    const int previous = m_iCurSel;
    if (auto* old = static_cast<CListContainerElementUI*>(
            GetItemAt(previous) ? GetItemAt(previous)->GetInterface(L"ListContainerElement") : nullptr))
        old->SetSelectedState(false);
    // Stored before the notification so that a listener asking GetCurSel sees the new row.
    m_iCurSel = index;
    if (index < 0)
        return true;
    if (auto* item = static_cast<CListContainerElementUI*>(GetItemAt(index)->GetInterface(L"ListContainerElement")))
        item->SetSelectedState(true);
    if (sendNotify && m_pManager)
        m_pManager->SendNotify(this, L"itemselect", index, previous);
    return true;
}

bool CListUI::AddAt(CControlUI* control, int index) {
    if (!CVerticalLayoutUI::AddAt(control, index))
        return false;
    // An insertion at or before the current row pushes it down: with row 2 current, inserting at 0
    // makes it 3. No notification is sent, as the same row stays selected.
    if (m_iCurSel >= index)
        ++m_iCurSel;
    return true;
}

bool CListUI::Remove(CControlUI* control) {
    const int index = GetItemIndex(control);
    if (index < 0)
        return false;
    // Removing the current row leaves no selection and sends nothing; removing an earlier one
    // moves the index up, so 3 becomes 2 when row 1 goes.
    if (index == m_iCurSel)
        m_iCurSel = -1;
    else if (index < m_iCurSel)
        --m_iCurSel;
    return CVerticalLayoutUI::Remove(control);
}

void CListUI::RemoveAll() {
    m_iCurSel = -1;
    CVerticalLayoutUI::RemoveAll();
}

void CListUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    DWORD color = 0;
    if (name == L"itemhotbkcolor" && UIAttr::parseColor(value, color))
        m_dwItemHotBkColor = color;
    else if (name == L"itemselectedbkcolor" && UIAttr::parseColor(value, color))
        m_dwItemSelectedBkColor = color;
    else
        CVerticalLayoutUI::SetAttribute(name, value);
}

void* CListContainerElementUI::GetInterface(const std::wstring& name) {
    if (name == L"ListContainerElement")
        return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

// Looks at the direct parent only; a row placed elsewhere has no owner and then neither selects
// nor uses list colours.
CListUI* CListContainerElementUI::GetOwner() const {
    return m_pParent ? static_cast<CListUI*>(m_pParent->GetInterface(L"List")) : nullptr;
}

// Worked out on each call rather than stored, so it stays right when rows are inserted or removed.
int CListContainerElementUI::GetIndex() const {
    const CListUI* owner = GetOwner();
    return owner ? owner->GetItemIndex(const_cast<CListContainerElementUI*>(this)) : -1;
}

// Changes the row's look only. Go through CListUI::SelectItem to select a row, or the list's index
// will not match.
void CListContainerElementUI::SetSelectedState(bool selected) {
    m_bSelected = selected;
    Invalidate();
}

void CListContainerElementUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_RBUTTONDOWN:
        // A press on a disabled row selects nothing but is still consumed.
        if (m_bEnabled) {
            if (CListUI* owner = GetOwner())
                owner->SelectItem(GetIndex());
        }
        return;
    case UIEVENT_MOUSEENTER:
        m_bHot = true;
        Invalidate();
        return;
    case UIEVENT_MOUSELEAVE:
        // The manager also sends "leave" when the mouse moves from the row onto one of its
        // children. The point is then still inside the row, so it stays hot.
        if (!PtInRect(&m_rcItem, event.ptMouse)) {
            m_bHot = false;
            Invalidate();
        }
        return;
    case UIEVENT_MOUSEMOVE:
    case UIEVENT_BUTTONUP:
        return;
    default:
        CHorizontalLayoutUI::DoEvent(event);
    }
}

// Selected wins over hot. A list colour of 0 counts as unset and lets the next choice, finally the
// row's own background, through.
void CListContainerElementUI::PaintBkColor(HDC hDC) {
    const CListUI* owner = GetOwner();
    if (owner && m_bSelected && owner->GetItemSelectedBkColor()) {
        CRenderEngine::DrawColor(hDC, m_rcItem, owner->GetItemSelectedBkColor());
        return;
    }
    if (owner && m_bHot && owner->GetItemHotBkColor()) {
        CRenderEngine::DrawColor(hDC, m_rcItem, owner->GetItemHotBkColor());
        return;
    }
    CHorizontalLayoutUI::PaintBkColor(hDC);
}

}  // namespace windowkit
