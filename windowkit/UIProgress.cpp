/*
 * Keeps an integer inside a range and paints the matching share of the control's width from the
 * left. Changes to the range or the value all end in SetValue, which clamps and asks for a
 * repaint. Painting derives the covered width afresh each time, fills it with the fore colour and
 * then lays the fore picture on top.
 */
#include "windowkit/UIProgress.h"

#include "windowkit/UIAttr.h"
#include "windowkit/UIManager.h"
#include "windowkit/UIRender.h"

#include <algorithm>

namespace windowkit {

CProgressUI::CProgressUI() {
    m_uTextStyle = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
}

void* CProgressUI::GetInterface(const std::wstring& name) {
    if (name == L"Progress")
        return this;
    return CLabelUI::GetInterface(name);
}

void CProgressUI::SetMinValue(int value) {
    m_nMin = value;
    // Setting the value again pulls it into the new range and repaints.
    SetValue(m_nValue);
}

void CProgressUI::SetMaxValue(int value) {
    m_nMax = value;
    SetValue(m_nValue);
}

void CProgressUI::SetValue(int value) {
    // An empty or reversed range pins the value to the minimum. The clamp uses the range in force
    // now, so min and max must be set before value: with the default maximum, 150 becomes 100 and
    // a later maximum of 200 does not bring it back.
    m_nValue = m_nMax > m_nMin ? std::max(m_nMin, std::min(value, m_nMax)) : m_nMin;
    Invalidate();
}

int CProgressUI::GetValueWidth() const {
    if (m_nMax <= m_nMin)
        return 0;
    // The 64-bit width keeps the product from overflowing before the division. A bar 200 pixels
    // wide at 25 of 0 to 100 covers 200 * 25 / 100 = 50 pixels.
    const long long w = m_rcItem.right - m_rcItem.left;
    return static_cast<int>(w * (m_nValue - m_nMin) / (m_nMax - m_nMin));
}

void CProgressUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    int number = 0;
    DWORD color = 0;
    if (name == L"foreimage")
        m_sForeImage = value;
    else if (name == L"forecolor" && UIAttr::parseColor(value, color))
        m_dwForeColor = color;
    else if (name == L"min" && UIAttr::parseInt(value, number))
        SetMinValue(number);
    else if (name == L"max" && UIAttr::parseInt(value, number))
        SetMaxValue(number);
    else if (name == L"value" && UIAttr::parseInt(value, number))
        SetValue(number);
    else
        CLabelUI::SetAttribute(name, value);
}

void CProgressUI::PaintStatusImage(HDC hDC) {
    const int w = GetValueWidth();
    if (w <= 0 || !m_pManager)
        return;
    const RECT covered{m_rcItem.left, m_rcItem.top, m_rcItem.left + w, m_rcItem.bottom};
    if (m_dwForeColor)
        CRenderEngine::DrawColor(hDC, covered, m_dwForeColor);
    TImageInfo info;
    if (m_sForeImage.empty() || !UIAttr::parseImage(m_sForeImage, info))
        return;
    // The picture is stretched over the whole bar and cut at the value.
    const int saved = SaveDC(hDC);
    IntersectClipRect(hDC, covered.left, covered.top, covered.right, covered.bottom);
    CRenderEngine::DrawImage(hDC, m_pManager, m_rcItem, info);
    RestoreDC(hDC, saved);
}

}  // namespace windowkit
