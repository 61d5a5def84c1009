/*
 * Holds the text settings of a label and draws its text with them. Attributes from the layout end
 * up in the setters or directly in the DrawText style bits, and a change asks for a repaint rather
 * than drawing at once. When painted, PaintText picks the colour through currentTextColor and
 * drawText applies padding, font and style, with or without markup.
 */
#include "windowkit/UILabel.h"

#include "windowkit/UIAttr.h"
#include "windowkit/UIManager.h"
#include "windowkit/UIRender.h"

namespace windowkit {

void* CLabelUI::GetInterface(const std::wstring& name) {
    if (name == L"Label")
        return this;
    return CControlUI::GetInterface(name);
}

// Zero is not black here: it means that no colour is set, and currentTextColor moves on to the
// manager's default.
void CLabelUI::SetTextColor(DWORD color) {
    m_dwTextColor = color;
    Invalidate();
}

void CLabelUI::SetDisabledTextColor(DWORD color) {
    m_dwDisabledTextColor = color;
    Invalidate();
}

void CLabelUI::SetFont(int index) {
    m_iFont = index;
    Invalidate();
}

void CLabelUI::SetTextPadding(const RECT& rc) {
    m_rcTextPadding = rc;
    Invalidate();
}

void CLabelUI::SetShowHtml(bool show) {
    m_bShowHtml = show;
    Invalidate();
}

// A name not listed here, or a value that does not parse, goes on to CControlUI.
void CLabelUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    DWORD color = 0;
    RECT rc{};
    int number = 0;
    bool flag = false;
    if (name == L"align") {
        // The old alignment bits must go before a new one is set, or centre and right could both
        // remain. DT_LEFT is 0, so clearing is what selects it; an unknown value also ends up
        // left. DT_TOP works the same way below.
        m_uTextStyle &= ~(DT_LEFT | DT_CENTER | DT_RIGHT);
        if (value == L"center")
            m_uTextStyle |= DT_CENTER;
        else if (value == L"right")
            m_uTextStyle |= DT_RIGHT;
        else
            m_uTextStyle |= DT_LEFT;
        Invalidate();
    } else if (name == L"valign") {
        m_uTextStyle &= ~(DT_TOP | DT_VCENTER | DT_BOTTOM);
        if (value == L"center" || value == L"vcenter")
            m_uTextStyle |= DT_VCENTER;
        else if (value == L"bottom")
            m_uTextStyle |= DT_BOTTOM;
        else
            m_uTextStyle |= DT_TOP;
        Invalidate();
    } else if ((name == L"multiline" || name == L"wordbreak") && UIAttr::parseBool(value, flag)) {
        // Both names drive one switch, since wrapping and single-line drawing exclude each other.
        // The initial style 0x24 (DT_VCENTER and DT_SINGLELINE) becomes 0x14 (DT_VCENTER and
        // DT_WORDBREAK) when it is turned on.
        if (flag)
            m_uTextStyle = (m_uTextStyle & ~DT_SINGLELINE) | DT_WORDBREAK;
        else
            m_uTextStyle = (m_uTextStyle & ~DT_WORDBREAK) | DT_SINGLELINE;
        Invalidate();
    } else if (name == L"endellipsis" && UIAttr::parseBool(value, flag)) {
        m_uTextStyle = flag ? (m_uTextStyle | DT_END_ELLIPSIS) : (m_uTextStyle & ~DT_END_ELLIPSIS);
        Invalidate();
    } else if (name == L"textcolor" && UIAttr::parseColor(value, color)) {
        SetTextColor(color);
    } else if (name == L"disabledtextcolor" && UIAttr::parseColor(value, color)) {
        SetDisabledTextColor(color);
    } else if (name == L"font" && UIAttr::parseInt(value, number)) {
        SetFont(number);
    } else if (name == L"textpadding" && UIAttr::parseRect(value, rc)) {
        SetTextPadding(rc);
    } else if (name == L"showhtml" && UIAttr::parseBool(value, flag)) {
        SetShowHtml(flag);
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

// A disabled label without a disabled colour keeps its normal one. Opaque black is the last resort
// for a label that has no manager yet.
DWORD CLabelUI::currentTextColor() const {
    if (!m_bEnabled && m_dwDisabledTextColor)
        return m_dwDisabledTextColor;
    if (m_dwTextColor)
        return m_dwTextColor;
    return m_pManager ? m_pManager->GetDefaultTextColor() : 0xFF000000;
}

void CLabelUI::drawText(HDC hDC, DWORD color) {
    if (m_sText.empty() || !m_pManager)
        return;
    // An item of {0, 0, 100, 20} with padding {5, 2, 5, 2} leaves {5, 2, 95, 18} for the text.
    RECT rc{m_rcItem.left + m_rcTextPadding.left, m_rcItem.top + m_rcTextPadding.top,
            m_rcItem.right - m_rcTextPadding.right, m_rcItem.bottom - m_rcTextPadding.bottom};
    if (m_bShowHtml)
        CRenderEngine::DrawHtmlText(hDC, m_pManager, rc, m_sText, color, m_iFont, m_uTextStyle);
    else
        CRenderEngine::DrawText(hDC, m_pManager, rc, m_sText, color, m_iFont, m_uTextStyle);
}

void CLabelUI::PaintText(HDC hDC) {
    drawText(hDC, currentTextColor());
}

}  // namespace windowkit
