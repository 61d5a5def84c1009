/*
 * Turns a scroll position between 0 and the range into a thumb rectangle, and mouse input back
 * into a position. Painting, hit testing and dragging share GetThumbRect, so the three agree.
 * Drags and rail clicks pass through scrollOwnerTo, which hands the wanted position to the owning
 * container; without an owner the bar moves itself. Positions are clamped to the current range, so
 * a larger range has to be set before a position that needs it.
 */
#include "windowkit/UIScrollBar.h"

#include "windowkit/UIAttr.h"
#include "windowkit/UIContainer.h"
#include "windowkit/UIManager.h"
#include "windowkit/UIRender.h"

#include <algorithm>

namespace windowkit {

CScrollBarUI::CScrollBarUI() {
    m_cxyFixed.cx = 8;
}

void* CScrollBarUI::GetInterface(const std::wstring& name) {
    if (name == L"ScrollBar")
        return this;
    return CControlUI::GetInterface(name);
}

void CScrollBarUI::SetScrollRange(int range) {
    m_nRange = std::max(0, range);
    m_nPos = std::min(m_nPos, m_nRange);
    Invalidate();
}

void CScrollBarUI::SetScrollPos(int pos) {
    m_nPos = std::max(0, std::min(pos, m_nRange));
    Invalidate();
}

// The rail height stands for the visible part of the content. Rail 200 and range 300 give a thumb
// of 200 * 200 / 500 = 80 and a travel of 120; position 150 then puts its top at 120 * 150 / 300 =
// 60.
RECT CScrollBarUI::GetThumbRect() const {
    const int railHeight = m_rcItem.bottom - m_rcItem.top;
    const int total = railHeight + m_nRange;
    if (total <= 0)
        return RECT{};
    const int thumbHeight = std::max(20, static_cast<int>(static_cast<long long>(railHeight) * railHeight / total));
    const int travel = std::max(0, railHeight - thumbHeight);
    const int top = m_nRange ? static_cast<int>(static_cast<long long>(travel) * m_nPos / m_nRange) : 0;
    return RECT{m_rcItem.left, m_rcItem.top + top, m_rcItem.right, m_rcItem.top + top + thumbHeight};
}

void CScrollBarUI::scrollOwnerTo(int pos) {
    if (m_pOwner)
        m_pOwner->SetScrollPos(SIZE{0, pos});
    else
        SetScrollPos(pos);
}

void CScrollBarUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    DWORD color = 0;
    int number = 0;
    if (name == L"thumbnormalimage")
        m_sThumbNormal = value;
    else if (name == L"thumbhotimage")
        m_sThumbHot = value;
    else if (name == L"thumbpushedimage")
        m_sThumbPushed = value;
    else if (name == L"thumbcolor" && UIAttr::parseColor(value, color))
        m_dwThumbColor = color;
    else if (name == L"linesize" && UIAttr::parseInt(value, number))
        m_nLineSize = std::max(1, number);
    else
        CControlUI::SetAttribute(name, value);
}

void CScrollBarUI::DoEvent(TEventUI& event) {
    const RECT thumb = GetThumbRect();
    switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
        if (PtInRect(&thumb, event.ptMouse)) {
            m_bDragging = true;
            // Where the thumb was grabbed; subtracting it during the drag keeps the thumb from
            // jumping to the pointer.
            m_nDragOffset = event.ptMouse.y - thumb.top;
        } else {
            const int page = m_rcItem.bottom - m_rcItem.top;
            scrollOwnerTo(m_nPos + (event.ptMouse.y < thumb.top ? -page : page));
        }
        Invalidate();
        return;
    case UIEVENT_MOUSEMOVE:
        if (m_bDragging) {
            const int railHeight = m_rcItem.bottom - m_rcItem.top;
            const int travel = railHeight - (thumb.bottom - thumb.top);
            if (travel > 0) {
                // The inverse of GetThumbRect: with travel 120 and range 300, a top of 60 gives
                // position 150.
                const int top = event.ptMouse.y - m_nDragOffset - m_rcItem.top;
                scrollOwnerTo(static_cast<int>(static_cast<long long>(top) * m_nRange / travel));
            }
        }
        return;
    case UIEVENT_BUTTONUP:
        m_bDragging = false;
        Invalidate();
        return;
    case UIEVENT_MOUSEENTER:
        m_bHot = true;
        Invalidate();
        return;
    case UIEVENT_MOUSELEAVE:
        m_bHot = false;
        Invalidate();
        return;
    case UIEVENT_SCROLLWHEEL:
        if (m_pOwner)
            m_pOwner->DoEvent(event);
        return;
    default:
        CControlUI::DoEvent(event);
    }
}

void CScrollBarUI::PaintStatusImage(HDC hDC) {
    if (!m_pManager || m_nRange <= 0)
        return;
    const RECT thumb = GetThumbRect();
    // A missing pushed or hot picture falls back to the next state in this order, and without a
    // usable picture the colour is drawn.
    const std::wstring& image = m_bDragging && !m_sThumbPushed.empty() ? m_sThumbPushed
                                : m_bHot && !m_sThumbHot.empty()     ? m_sThumbHot
                                                                      : m_sThumbNormal;
    TImageInfo info;
    if (!image.empty() && UIAttr::parseImage(image, info))
        CRenderEngine::DrawImage(hDC, m_pManager, thumb, info);
    else
        CRenderEngine::DrawColor(hDC, thumb, m_dwThumbColor);
}

}  // namespace windowkit
