#pragma once

#include "windowkit/UIControl.h"

namespace windowkit {

// Static text: colour, font index, alignment, word wrap, end ellipsis, text
// padding and an optional small markup ("{b}", "{u}", "{c #AARRGGBB}", "{a}",
// "{n}", with <> as well as {}).
class CLabelUI : public CControlUI {
public:
    std::wstring GetClass() const override { return L"LabelUI"; }
    void* GetInterface(const std::wstring& name) override;

    DWORD GetTextColor() const { return m_dwTextColor; }
    void SetTextColor(DWORD color);
    void SetDisabledTextColor(DWORD color);
    int GetFont() const { return m_iFont; }
    void SetFont(int index);
    UINT GetTextStyle() const { return m_uTextStyle; }
    const RECT& GetTextPadding() const { return m_rcTextPadding; }
    void SetTextPadding(const RECT& rc);
    bool IsShowHtml() const { return m_bShowHtml; }
    void SetShowHtml(bool show);

    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    void PaintText(HDC hDC) override;

protected:
    // The colour used now (disabled colour when disabled).
    virtual DWORD currentTextColor() const;
    void drawText(HDC hDC, DWORD color);

    DWORD m_dwTextColor = 0;  // 0 = the window's default
    DWORD m_dwDisabledTextColor = 0;
    int m_iFont = -1;
    UINT m_uTextStyle = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
    RECT m_rcTextPadding{};
    bool m_bShowHtml = false;
};

// A label that shows its text with the markup.
class CTextUI : public CLabelUI {
public:
    CTextUI() { m_bShowHtml = true; }
    std::wstring GetClass() const override { return L"TextUI"; }
};

}  // namespace windowkit
