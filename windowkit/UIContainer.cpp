/*
 * Holds child controls, places them in its rectangle, and scrolls, paints and hit-tests them.
 * SetPos drives the layout: the virtual layoutChildren places the ordinary children and reports
 * the content height, from which the scroll bar's range and visibility follow, and floating
 * children are placed last. The derived layouts replace mainly that one step, stacking children
 * along an axis, showing one page at a time or filling a grid. Children belong to the container
 * and are deleted by it; the scroll bar is owned too but kept outside the item list.
 */
#include "windowkit/UIContainer.h"

#include "windowkit/UIAttr.h"
#include "windowkit/UIManager.h"
#include "windowkit/UIScrollBar.h"

#include <algorithm>

namespace windowkit {

namespace {

int width(const RECT& rc) { return rc.right - rc.left; }
int height(const RECT& rc) { return rc.bottom - rc.top; }

}  // namespace

CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI() {
    for (CControlUI* item : m_items)
        delete item;
    delete m_pVerticalScrollBar;
}

void* CContainerUI::GetInterface(const std::wstring& name) {
    if (name == L"Container")
        return this;
    return CControlUI::GetInterface(name);
}

CControlUI* CContainerUI::GetItemAt(int index) const {
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_items[index];
}

int CContainerUI::GetItemIndex(CControlUI* control) const {
    const auto it = std::find(m_items.begin(), m_items.end(), control);
    return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

bool CContainerUI::Add(CControlUI* control) {
    return AddAt(control, GetCount());
}

// On success the container owns the control and will delete it; on false the caller still does. An
// index equal to the count appends.
bool CContainerUI::AddAt(CControlUI* control, int index) {
    if (!control || index < 0 || index > GetCount())
        return false;
    m_items.insert(m_items.begin() + index, control);
    control->SetManager(m_pManager, this);
    NeedUpdate();
    return true;
}

bool CContainerUI::Remove(CControlUI* control) {
    const int index = GetItemIndex(control);
    if (index < 0)
        return false;
    // Taken out of the list before the delete, so the list never holds a dead pointer. The
    // caller's pointer is invalid after a true result.
    m_items.erase(m_items.begin() + index);
    delete control;
    NeedUpdate();
    return true;
}

void CContainerUI::RemoveAll() {
    std::vector<CControlUI*> items;
    // The list is emptied before the first delete, so anything that looks at this container while
    // a child is being destroyed finds no items.
    items.swap(m_items);
    for (CControlUI* item : items)
        delete item;
    if (m_pVerticalScrollBar)
        m_pVerticalScrollBar->SetScrollPos(0);
    NeedUpdate();
}

void CContainerUI::SetInset(const RECT& rc) {
    m_rcInset = rc;
    NeedUpdate();
}

void CContainerUI::SetChildPadding(int padding) {
    m_iChildPadding = padding;
    NeedUpdate();
}

void CContainerUI::EnableScrollBar(bool vertical) {
    if (vertical && !m_pVerticalScrollBar) {
        m_pVerticalScrollBar = new CScrollBarUI;
        m_pVerticalScrollBar->SetOwner(this);
        // The bar starts hidden; processScrollBar shows it once the content is taller than the
        // view.
        m_pVerticalScrollBar->SetVisible(false);
        if (m_pManager) {
            if (const std::wstring* defaults = m_pManager->GetDefaultAttributeList(L"VScrollBar"))
                m_pVerticalScrollBar->ApplyAttributeList(*defaults);
        }
        m_pVerticalScrollBar->SetManager(m_pManager, this);
    } else if (!vertical && m_pVerticalScrollBar) {
        delete m_pVerticalScrollBar;
        m_pVerticalScrollBar = nullptr;
    }
    NeedUpdate();
}

SIZE CContainerUI::GetScrollPos() const {
    // Scrolling is vertical only, so cx is 0 here and in the range.
    return SIZE{0, m_pVerticalScrollBar ? m_pVerticalScrollBar->GetScrollPos() : 0};
}

SIZE CContainerUI::GetScrollRange() const {
    return SIZE{0, m_pVerticalScrollBar ? m_pVerticalScrollBar->GetScrollRange() : 0};
}

void CContainerUI::SetScrollPos(SIZE pos) {
    if (!m_pVerticalScrollBar)
        return;
    const int before = m_pVerticalScrollBar->GetScrollPos();
    m_pVerticalScrollBar->SetScrollPos(pos.cy);
    // Compares the position the bar really took with the old one, so a request that moves nothing
    // costs no layout and does not call m_onScrolled. Just the children are laid out again; range
    // and bar stay as they are.
    if (m_pVerticalScrollBar->GetScrollPos() != before) {
        RECT inner = innerRect(m_rcItem);
        layoutChildren(inner);
        Invalidate();
        if (m_onScrolled)
            m_onScrolled();
    }
}

// The area left for children after the inset and a visible bar. With rc 0,0,100,50, an inset of 5
// on each side and a bar 10 wide it is 5,5,85,45. Its result depends on the bar's visibility, so
// it must be taken again after that changes.
RECT CContainerUI::innerRect(const RECT& rc) const {
    RECT inner{rc.left + m_rcInset.left, rc.top + m_rcInset.top, rc.right - m_rcInset.right,
               rc.bottom - m_rcInset.bottom};
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible())
        inner.right -= m_pVerticalScrollBar->GetFixedWidth();
    // A container smaller than its insets yields an empty rectangle, not an inverted one, so
    // widths and heights computed from it are not negative.
    if (inner.right < inner.left)
        inner.right = inner.left;
    if (inner.bottom < inner.top)
        inner.bottom = inner.top;
    return inner;
}

// The float position is an offset from the inner corner, and a fixed size wins over the size of
// that rectangle. With the inner corner at 10,10 and a position of 5,5,25,15 the child gets
// 15,15,35,25.
void CContainerUI::placeFloat(CControlUI* child, const RECT& inner) {
    const RECT& pos = child->GetFloatPos();
    const int cx = child->GetFixedWidth() ? child->GetFixedWidth() : pos.right - pos.left;
    const int cy = child->GetFixedHeight() ? child->GetFixedHeight() : pos.bottom - pos.top;
    const RECT rc{inner.left + pos.left, inner.top + pos.top, inner.left + pos.left + cx, inner.top + pos.top + cy};
    child->SetPos(rc);
}

// The plain container lays its children over one another, each filling the inner area less its
// padding unless it estimates a size of its own; an estimate of 0 means fill.
int CContainerUI::layoutChildren(const RECT& inner) {
    for (CControlUI* child : m_items) {
        if (!child->IsVisible() || child->IsFloat())
            continue;
        const RECT& pad = child->GetPadding();
        RECT rc{inner.left + pad.left, inner.top + pad.top, inner.right - pad.right, inner.bottom - pad.bottom};
        const SIZE sz = child->EstimateSize(SIZE{width(inner), height(inner)});
        if (sz.cx)
            rc.right = rc.left + sz.cx;
        if (sz.cy)
            rc.bottom = rc.top + sz.cy;
        child->SetPos(rc);
    }
    // Reporting exactly the view height gives a scroll range of 0, so a plain container does not
    // scroll.
    return height(inner);
}

namespace {

// Both stacking layouts are computed as a vertical one: a horizontal stack
// swaps x and y on the way in and back on the way out.
RECT alongAxis(const RECT& rc, bool vertical) {
    // Swapping twice gives the original back, so the same function serves both directions: 1,2,3,4
    // becomes 2,1,4,3 and then 1,2,3,4 again.
    return vertical ? rc : RECT{rc.top, rc.left, rc.bottom, rc.right};
}

SIZE alongAxis(SIZE sz, bool vertical) {
    return vertical ? sz : SIZE{sz.cy, sz.cx};
}

}  // namespace

// Works in two passes: the first adds up fixed sizes, paddings and gaps and counts the automatic
// children, those with an estimate of 0 along the axis; the second shares out the rest and places
// everything. Both must skip the same children, or the shares would not add up.
int CContainerUI::stackChildren(const RECT& inner, bool vertical) {
    const SIZE estimateIn{width(inner), height(inner)};
    const RECT in = alongAxis(inner, vertical);
    const SIZE available = alongAxis(estimateIn, vertical);
    int fixedTotal = 0;
    int autoCount = 0;
    int visibleCount = 0;
    for (CControlUI* child : m_items) {
        if (!child->IsVisible() || child->IsFloat())
            continue;
        const SIZE sz = alongAxis(child->EstimateSize(estimateIn), vertical);
        const RECT pad = alongAxis(child->GetPadding(), vertical);
        fixedTotal += sz.cy + pad.top + pad.bottom;
        autoCount += sz.cy == 0 ? 1 : 0;
        ++visibleCount;
    }
    if (visibleCount > 1)
        fixedTotal += m_iChildPadding * (visibleCount - 1);
    // With 101 available, one child of 30, two automatic ones and gaps of 5, the fixed total is 40
    // and 61 is left: the first automatic child gets 30, the last 31. When the fixed parts already
    // exceed the space, automatic children get 0.
    int autoLeft = std::max(0L, available.cy - fixedTotal);
    // For a horizontal stack the swap brings the zero cx here, so it is not shifted by the scroll
    // position.
    const int scroll = alongAxis(GetScrollPos(), vertical).cy;
    int y = in.top - scroll;
    for (CControlUI* child : m_items) {
        if (!child->IsVisible() || child->IsFloat())
            continue;
        const SIZE sz = alongAxis(child->EstimateSize(estimateIn), vertical);
        const RECT pad = alongAxis(child->GetPadding(), vertical);
        int cy = sz.cy;
        if (cy == 0) {
            // The last automatic child takes the rounding rest.
            cy = autoCount == 1 ? autoLeft : autoLeft / autoCount;
            autoLeft -= cy;
            --autoCount;
        }
        const int cx = sz.cx ? sz.cx : std::max(0L, available.cx - pad.left - pad.right);
        const RECT rc{in.left + pad.left, y + pad.top, in.left + pad.left + cx, y + pad.top + cy};
        child->SetPos(alongAxis(rc, vertical));
        y = rc.bottom + pad.bottom + m_iChildPadding;
    }
    // Takes off the gap added after the last child and the scrolled start, so the length does not
    // depend on the scroll position. Children of 20 and 30 with a gap of 5 starting at 10 end with
    // y at 70, giving 55.
    return visibleCount ? y - m_iChildPadding - (in.top - scroll) : 0;
}

// Expects contentHeight from a layout made with the bar's current visibility, and lays out again
// itself when that visibility has to change.
void CContainerUI::processScrollBar(const RECT& rc, int contentHeight) {
    if (!m_pVerticalScrollBar)
        return;
    RECT inner = innerRect(rc);
    const int range = std::max(0, contentHeight - height(inner));
    const bool needed = range > 0;
    if (needed != m_pVerticalScrollBar->IsVisible()) {
        // Showing or hiding the bar changes the width children get.
        m_pVerticalScrollBar->SetVisible(needed);
        inner = innerRect(rc);
        contentHeight = layoutChildren(inner);
    }
    // Computed afresh, since a new width can change the content height. Content of 250 in a view
    // of 200 gives a range of 50.
    m_pVerticalScrollBar->SetScrollRange(std::max(0, contentHeight - height(inner)));
    if (m_pVerticalScrollBar->IsVisible()) {
        // The bar takes the strip at the right edge that innerRect leaves free, inside the inset.
        const RECT bar{rc.right - m_rcInset.right - m_pVerticalScrollBar->GetFixedWidth(), rc.top + m_rcInset.top,
                       rc.right - m_rcInset.right, rc.bottom - m_rcInset.bottom};
        m_pVerticalScrollBar->SetPos(bar);
    }
}

// The order matters: the children are laid out to learn the content height, an outdated scroll
// position is dealt with, and then the bar is settled, which may lay them out once more.
void CContainerUI::SetPos(const RECT& rc) {
    CControlUI::SetPos(rc);
    const RECT inner = innerRect(m_rcItem);
    int content = layoutChildren(inner);
    if (m_pVerticalScrollBar) {
        // A shrinking content can leave the old position beyond the range.
        const int range = std::max(0, content - height(inner));
        // If content of 300 in a view of 200 was scrolled to 100 and shrinks to 250, the range is
        // now 50, so the children are placed again with the position the bar holds after the new
        // range is set.
        if (m_pVerticalScrollBar->GetScrollPos() > range) {
            m_pVerticalScrollBar->SetScrollRange(range);
            content = layoutChildren(inner);
        }
    }
    processScrollBar(m_rcItem, content);
    // Floats are offset from the inner corner without the scroll position, so they stay put while
    // the other children scroll.
    const RECT floatBase = innerRect(m_rcItem);
    for (CControlUI* child : m_items) {
        if (child->IsVisible() && child->IsFloat())
            placeFloat(child, floatBase);
    }
}

void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent) {
    for (CControlUI* item : m_items)
        item->SetManager(manager, this);
    if (m_pVerticalScrollBar) {
        // Needs the old m_pManager for the comparison, which is why the base call comes last.
        // Passing the same manager again does not reapply the defaults over attributes set since.
        if (manager && manager != m_pManager) {
            if (const std::wstring* defaults = manager->GetDefaultAttributeList(L"VScrollBar"))
                m_pVerticalScrollBar->ApplyAttributeList(*defaults);
        }
        m_pVerticalScrollBar->SetManager(manager, this);
    }
    CControlUI::SetManager(manager, parent);
}

void CContainerUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    RECT rc{};
    int number = 0;
    bool flag = false;
    if (name == L"inset" && UIAttr::parseRect(value, rc))
        SetInset(rc);
    else if (name == L"childpadding" && UIAttr::parseInt(value, number))
        SetChildPadding(number);
    else if (name == L"vscrollbar" && UIAttr::parseBool(value, flag))
        EnableScrollBar(flag);
    else
        CControlUI::SetAttribute(name, value);
}

CControlUI* CContainerUI::FindControlAt(POINT pt) {
    if (!m_bVisible || !PtInRect(&m_rcItem, pt))
        return nullptr;
    if (m_pVerticalScrollBar) {
        // The bar is asked first because it is painted last, over the children.
        if (CControlUI* hit = m_pVerticalScrollBar->FindControlAt(pt))
            return hit;
    }
    const RECT inner = innerRect(m_rcItem);
    // Goes backwards because, among children of one kind, later ones are painted over earlier
    // ones.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        CControlUI* child = *it;
        // Ordinary children are clipped to the inner area when painted, so a part scrolled out of
        // it must not catch the mouse. Floats are exempt from both.
        if (!child->IsFloat() && !PtInRect(&inner, pt))
            continue;
        if (CControlUI* hit = child->FindControlAt(pt))
            return hit;
    }
    // A container with the mouse disabled lets the point through, though its children could still
    // be hit above.
    return m_bMouseEnabled ? this : nullptr;
}

// Depth first, with the container itself before its children; the first match wins and the scroll
// bar is not searched.
CControlUI* CContainerUI::FindControlByName(const std::wstring& name) {
    if (m_sName == name)
        return this;
    for (CControlUI* child : m_items) {
        if (CControlUI* found = child->FindControlByName(name))
            return found;
    }
    return nullptr;
}

void CContainerUI::DoEvent(TEventUI& event) {
    if (event.Type == UIEVENT_SCROLLWHEEL && m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()) {
        const int delta = GET_WHEEL_DELTA_WPARAM(event.wParam);
        SIZE pos = GetScrollPos();
        // Each wheel event moves one line whatever the size of its delta, upwards for a positive
        // one. The event is used up even at the end of the range; without a visible bar it goes to
        // the base class.
        pos.cy += delta > 0 ? -m_pVerticalScrollBar->GetLineSize() : m_pVerticalScrollBar->GetLineSize();
        SetScrollPos(pos);
        return;
    }
    CControlUI::DoEvent(event);
}

// Paints from back to front: the container's own look, ordinary children, floats, then the bar.
// Everything is clipped to the container's rectangle.
void CContainerUI::DoPaint(HDC hDC, const RECT& rcPaint) {
    RECT clip{};
    if (!IntersectRect(&clip, &rcPaint, &m_rcItem))
        return;
    const int saved = SaveDC(hDC);
    IntersectClipRect(hDC, clip.left, clip.top, clip.right, clip.bottom);
    CControlUI::DoPaint(hDC, rcPaint);
    const RECT inner = innerRect(m_rcItem);
    for (CControlUI* child : m_items) {
        if (!child->IsVisible() || child->IsFloat())
            continue;
        // Clipping can only be narrowed, so the state is saved and restored around each child;
        // otherwise one child's clip would carry over to the next and to the floats.
        const int childSaved = SaveDC(hDC);
        IntersectClipRect(hDC, inner.left, inner.top, inner.right, inner.bottom);
        child->DoPaint(hDC, rcPaint);
        RestoreDC(hDC, childSaved);
    }
    for (CControlUI* child : m_items) {
        if (child->IsVisible() && child->IsFloat())
            child->DoPaint(hDC, rcPaint);
    }
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible())
        m_pVerticalScrollBar->DoPaint(hDC, rcPaint);
    RestoreDC(hDC, saved);
}

void* CVerticalLayoutUI::GetInterface(const std::wstring& name) {
    if (name == L"VerticalLayout")
        return this;
    return CContainerUI::GetInterface(name);
}

int CVerticalLayoutUI::layoutChildren(const RECT& inner) {
    return stackChildren(inner, true);
}

void* CHorizontalLayoutUI::GetInterface(const std::wstring& name) {
    if (name == L"HorizontalLayout")
        return this;
    return CContainerUI::GetInterface(name);
}

int CHorizontalLayoutUI::layoutChildren(const RECT& inner) {
    stackChildren(inner, false);
    // The stack's length runs along x and says nothing about height, so the view height is
    // returned and no vertical scrolling results.
    return height(inner);
}

void* CTabLayoutUI::GetInterface(const std::wstring& name) {
    if (name == L"TabLayout")
        return this;
    return CContainerUI::GetInterface(name);
}

bool CTabLayoutUI::Add(CControlUI* control) {
    return AddAt(control, GetCount());
}

bool CTabLayoutUI::AddAt(CControlUI* control, int index) {
    if (!CContainerUI::AddAt(control, index))
        return false;
    // An insertion shifts the indices behind it, so the visibility of each page is set again and
    // not just that of the new one.
    for (int i = 0; i < GetCount(); ++i)
        m_items[i]->SetVisible(i == m_iCurSel);
    return true;
}

bool CTabLayoutUI::SelectItem(int index) {
    if (index < 0 || index >= GetCount())
        return false;
    m_iCurSel = index;
    for (int i = 0; i < GetCount(); ++i)
        m_items[i]->SetVisible(i == index);
    NeedUpdate();
    return true;
}

void CTabLayoutUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    int number = 0;
    if (name == L"selectedid" && UIAttr::parseInt(value, number)) {
        // Children may not exist yet while the layout is read.
        m_iCurSel = number;
        SelectItem(number);
    } else {
        CContainerUI::SetAttribute(name, value);
    }
}

void* CTileLayoutUI::GetInterface(const std::wstring& name) {
    if (name == L"TileLayout")
        return this;
    return CContainerUI::GetInterface(name);
}

void CTileLayoutUI::SetColumns(int columns) {
    // Zero, and so any negative number, means that the column count is worked out from the item
    // width.
    m_nColumns = std::max(0, columns);
    NeedUpdate();
}

void CTileLayoutUI::SetItemSize(SIZE size) {
    m_szItem = size;
    NeedUpdate();
}

void CTileLayoutUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    int number = 0;
    SIZE sz{};
    if (name == L"columns" && UIAttr::parseInt(value, number))
        SetColumns(number);
    else if (name == L"itemsize" && UIAttr::parseSize(value, sz))
        SetItemSize(sz);
    else
        CContainerUI::SetAttribute(name, value);
}

int CTileLayoutUI::layoutChildren(const RECT& inner) {
    const int innerWidth = width(inner);
    int columns = m_nColumns;
    // n tiles need n - 1 gaps, so one gap is added to the width before dividing: 320 wide with
    // items of 100 and gaps of 10 gives 330 / 110 = 3. At least one column remains, which also
    // keeps the division below valid.
    if (columns <= 0)
        columns = m_szItem.cx > 0 ? std::max<int>(1, (innerWidth + m_iChildPadding) / (m_szItem.cx + m_iChildPadding)) : 1;
    // Without an item width the columns share what the gaps leave: 320 with three columns and gaps
    // of 10 gives 100 each.
    const int cellWidth = m_szItem.cx > 0 ? static_cast<int>(m_szItem.cx)
                                          : std::max(0, (innerWidth - m_iChildPadding * (columns - 1)) / columns);
    const int scroll = GetScrollPos().cy;
    int y = inner.top - scroll;
    int column = 0;
    int rowHeight = 0;
    bool any = false;
    for (CControlUI* child : m_items) {
        if (!child->IsVisible() || child->IsFloat())
            continue;
        any = true;
        // Wraps when the next child arrives, not when a row fills up, so a full last row adds no
        // empty one.
        if (column == columns) {
            y += rowHeight + m_iChildPadding;
            column = 0;
            rowHeight = 0;
        }
        const RECT& pad = child->GetPadding();
        const SIZE sz = child->EstimateSize(SIZE{cellWidth, height(inner)});
        const int cx = sz.cx ? sz.cx : cellWidth - pad.left - pad.right;
        // The child's own height comes first, then the item height less padding; with neither the
        // tile gets height 0.
        const int cy = sz.cy ? sz.cy : (m_szItem.cy ? m_szItem.cy - pad.top - pad.bottom : 0);
        const int left = inner.left + column * (cellWidth + m_iChildPadding) + pad.left;
        const RECT rc{left, y + pad.top, left + cx, y + pad.top + cy};
        child->SetPos(rc);
        // A row is as high as its tallest tile with padding, but never lower than the item height.
        rowHeight = std::max(rowHeight, static_cast<int>(std::max<long>(m_szItem.cy, cy + pad.top + pad.bottom)));
        ++column;
    }
    // The last row has not been added to y yet, so its height is added here; taking off the
    // scrolled start makes the result independent of the scroll position.
    return any ? y + rowHeight - (inner.top - scroll) : 0;
}

}  // namespace windowkit
