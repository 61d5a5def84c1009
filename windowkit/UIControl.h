#pragma once

#include "windowkit/UIDefine.h"

#include <string>

namespace windowkit {

class CPaintManagerUI;

// Base of every control: identity, visibility, placement, background and the
// event and paint hooks.
class CControlUI {
public:
    CControlUI();
    virtual ~CControlUI();

    virtual std::wstring GetClass() const { return L"ControlUI"; }
    // Answers this control when it implements the named interface ("Control",
    // "Container", "Button", ...), otherwise null.
    virtual void* GetInterface(const std::wstring& name);

    const std::wstring& GetName() const { return m_sName; }
    void SetName(const std::wstring& name) { m_sName = name; }
    virtual std::wstring GetText() const { return m_sText; }
    virtual void SetText(const std::wstring& text);
    UINT_PTR GetTag() const { return m_pTag; }
    void SetTag(UINT_PTR tag) { m_pTag = tag; }
    const std::wstring& GetToolTip() const { return m_sToolTip; }
    void SetToolTip(const std::wstring& text) { m_sToolTip = text; }

    bool IsVisible() const { return m_bVisible; }
    virtual void SetVisible(bool visible);
    bool IsEnabled() const { return m_bEnabled; }
    virtual void SetEnabled(bool enabled);
    bool IsMouseEnabled() const { return m_bMouseEnabled; }
    void SetMouseEnabled(bool enabled) { m_bMouseEnabled = enabled; }
    bool IsFocused() const;
    virtual void SetFocus();

    // Placement. GetPos is the rectangle in window client coordinates.
    const RECT& GetPos() const { return m_rcItem; }
    virtual void SetPos(const RECT& rc);
    bool IsFloat() const { return m_bFloat; }
    void SetFloat(bool f);
    // Position of a floating control relative to its parent's top-left.
    const RECT& GetFloatPos() const { return m_rcFloat; }
    void SetFloatPos(const RECT& rc);
    int GetFixedWidth() const { return m_cxyFixed.cx; }
    void SetFixedWidth(int cx);
    int GetFixedHeight() const { return m_cxyFixed.cy; }
    void SetFixedHeight(int cy);
    const RECT& GetPadding() const { return m_rcPadding; }
    void SetPadding(const RECT& rc);
    // Size wanted inside the available size; 0 means "whatever is left".
    virtual SIZE EstimateSize(SIZE available);

    DWORD GetBkColor() const { return m_dwBackColor; }
    void SetBkColor(DWORD color);
    const std::wstring& GetBkImage() const { return m_sBkImage; }
    void SetBkImage(const std::wstring& image);
    void SetBorderColor(DWORD color);

    CControlUI* GetParent() const { return m_pParent; }
    CPaintManagerUI* GetManager() const { return m_pManager; }
    virtual void SetManager(CPaintManagerUI* manager, CControlUI* parent);

    virtual void SetAttribute(const std::wstring& name, const std::wstring& value);
    // Applies a list of name="value" pairs.
    void ApplyAttributeList(const std::wstring& list);

    // Deepest visible control under the point that takes the mouse.
    virtual CControlUI* FindControlAt(POINT pt);
    virtual CControlUI* FindControlByName(const std::wstring& name);

    // Event entry point; what a control does not handle goes on to its parent.
    virtual void DoEvent(TEventUI& event);
    virtual void DoPaint(HDC hDC, const RECT& rcPaint);
    virtual void PaintBkColor(HDC hDC);
    virtual void PaintBkImage(HDC hDC);
    virtual void PaintStatusImage(HDC hDC);
    virtual void PaintText(HDC hDC);
    virtual void PaintBorder(HDC hDC);

    // Draws a picture given in the attribute string form over the control.
    bool DrawImage(HDC hDC, const std::wstring& image);

    void Invalidate();
    // The layout around the control changed: the window lays out again.
    void NeedUpdate();
    // Visible and enabled; used by buttons before they act.
    virtual bool Activate();
    virtual void DoInit() {}

protected:
    CPaintManagerUI* m_pManager = nullptr;
    CControlUI* m_pParent = nullptr;
    std::wstring m_sName;
    std::wstring m_sText;
    std::wstring m_sToolTip;
    UINT_PTR m_pTag = 0;
    bool m_bVisible = true;
    bool m_bEnabled = true;
    bool m_bMouseEnabled = true;
    bool m_bFloat = false;
    RECT m_rcFloat{};
    RECT m_rcItem{};
    RECT m_rcPadding{};
    SIZE m_cxyFixed{};
    DWORD m_dwBackColor = 0;
    DWORD m_dwBorderColor = 0;
    int m_nBorderSize = 0;
    std::wstring m_sBkImage;
};

}  // namespace windowkit
