#pragma once

#include "windowkit/UIControl.h"

#include <functional>
#include <vector>

namespace windowkit {

class CScrollBarUI;

// Holds child controls. Children fill the inner rectangle (inset and their
// padding applied) unless they have a fixed size or float.
class CContainerUI : public CControlUI {
public:
    CContainerUI();
    ~CContainerUI() override;

    std::wstring GetClass() const override { return L"ContainerUI"; }
    void* GetInterface(const std::wstring& name) override;

    int GetCount() const { return static_cast<int>(m_items.size()); }
    CControlUI* GetItemAt(int index) const;
    int GetItemIndex(CControlUI* control) const;
    virtual bool Add(CControlUI* control);
    virtual bool AddAt(CControlUI* control, int index);
    // Deletes the control.
    virtual bool Remove(CControlUI* control);
    virtual void RemoveAll();

    const RECT& GetInset() const { return m_rcInset; }
    void SetInset(const RECT& rc);
    int GetChildPadding() const { return m_iChildPadding; }
    void SetChildPadding(int padding);

    // Vertical scrolling of content taller than the container.
    void EnableScrollBar(bool vertical);
    CScrollBarUI* GetVerticalScrollBar() const { return m_pVerticalScrollBar; }
    SIZE GetScrollPos() const;
    SIZE GetScrollRange() const;
    // Clamped to the range.
    virtual void SetScrollPos(SIZE pos);
    // Runs after the scroll position has changed (bar, wheel or code), once
    // the children are placed again; for content made as it comes into view.
    void SetScrollCallback(std::function<void()> callback) { m_onScrolled = std::move(callback); }

    void SetPos(const RECT& rc) override;
    void SetManager(CPaintManagerUI* manager, CControlUI* parent) override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    CControlUI* FindControlAt(POINT pt) override;
    CControlUI* FindControlByName(const std::wstring& name) override;
    void DoEvent(TEventUI& event) override;
    void DoPaint(HDC hDC, const RECT& rcPaint) override;

protected:
    // The rectangle children are laid out in: inset applied, scroll bar
    // space taken off.
    RECT innerRect(const RECT& rc) const;
    void placeFloat(CControlUI* child, const RECT& inner);
    // Lays the flowing children out in inner, shifted by the scroll position;
    // answers the height their content needs.
    virtual int layoutChildren(const RECT& inner);
    // Stacks the flowing children along one axis, shifted by the scroll
    // position: fixed sizes first, the rest shared evenly; across the axis
    // each child fills inner unless it has a fixed size. Answers the extent
    // the children need along the axis.
    int stackChildren(const RECT& inner, bool vertical);
    void processScrollBar(const RECT& rc, int contentHeight);

    std::vector<CControlUI*> m_items;
    RECT m_rcInset{};
    int m_iChildPadding = 0;
    CScrollBarUI* m_pVerticalScrollBar = nullptr;
    std::function<void()> m_onScrolled;
};

// Children stacked top to bottom: fixed heights first, the rest shared.
class CVerticalLayoutUI : public CContainerUI {
public:
    std::wstring GetClass() const override { return L"VerticalLayoutUI"; }
    void* GetInterface(const std::wstring& name) override;

protected:
    int layoutChildren(const RECT& inner) override;
};

// Children side by side, left to right: fixed widths first, the rest shared.
class CHorizontalLayoutUI : public CContainerUI {
public:
    std::wstring GetClass() const override { return L"HorizontalLayoutUI"; }
    void* GetInterface(const std::wstring& name) override;

protected:
    int layoutChildren(const RECT& inner) override;
};

// Shows one child at a time.
class CTabLayoutUI : public CContainerUI {
public:
    std::wstring GetClass() const override { return L"TabLayoutUI"; }
    void* GetInterface(const std::wstring& name) override;
    int GetCurSel() const { return m_iCurSel; }
    bool SelectItem(int index);
    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;

private:
    int m_iCurSel = 0;
};

// Children in rows of equal cells ("itemsize", or "columns" across).
class CTileLayoutUI : public CContainerUI {
public:
    std::wstring GetClass() const override { return L"TileLayoutUI"; }
    void* GetInterface(const std::wstring& name) override;
    int GetColumns() const { return m_nColumns; }
    void SetColumns(int columns);
    void SetItemSize(SIZE size);
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;

protected:
    int layoutChildren(const RECT& inner) override;

private:
    int m_nColumns = 0;
    SIZE m_szItem{};
};

}  // namespace windowkit
