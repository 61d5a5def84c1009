#pragma once

#include "windowkit/UIControl.h"

namespace windowkit {

class CContainerUI;

// The vertical scroll bar of a container: a rail with a thumb that can be
// dragged; a click on the rail pages.
class CScrollBarUI : public CControlUI {
public:
    CScrollBarUI();
    std::wstring GetClass() const override { return L"ScrollBarUI"; }
    void* GetInterface(const std::wstring& name) override;

    void SetOwner(CContainerUI* owner) { m_pOwner = owner; }
    int GetScrollRange() const { return m_nRange; }
    void SetScrollRange(int range);
    int GetScrollPos() const { return m_nPos; }
    void SetScrollPos(int pos);
    int GetLineSize() const { return m_nLineSize; }
    RECT GetThumbRect() const;

    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    void DoEvent(TEventUI& event) override;
    void PaintStatusImage(HDC hDC) override;

private:
    void scrollOwnerTo(int pos);

    CContainerUI* m_pOwner = nullptr;
    int m_nRange = 0;
    int m_nPos = 0;
    int m_nLineSize = 30;
    bool m_bDragging = false;
    bool m_bHot = false;
    int m_nDragOffset = 0;
    std::wstring m_sThumbNormal;
    std::wstring m_sThumbHot;
    std::wstring m_sThumbPushed;
    DWORD m_dwThumbColor = 0xFFC0C4CC;
};

}  // namespace windowkit
