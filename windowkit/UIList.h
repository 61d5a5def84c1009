#pragma once

#include "windowkit/UIContainer.h"

namespace windowkit {

class CListContainerElementUI;

// A vertical list of elements with one selected item; raises "itemselect"
// (wParam = new index, lParam = previous index).
class CListUI : public CVerticalLayoutUI {
public:
    CListUI();
    std::wstring GetClass() const override { return L"ListUI"; }
    void* GetInterface(const std::wstring& name) override;

    int GetCurSel() const { return m_iCurSel; }
    // -1 clears the selection without a notification.
    bool SelectItem(int index, bool sendNotify = true);
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control) override;
    void RemoveAll() override;

    DWORD GetItemHotBkColor() const { return m_dwItemHotBkColor; }
    DWORD GetItemSelectedBkColor() const { return m_dwItemSelectedBkColor; }
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;

private:
    int m_iCurSel = -1;
    DWORD m_dwItemHotBkColor = 0;
    DWORD m_dwItemSelectedBkColor = 0;
};

// One row of a list holding any controls; events of its children that they
// do not handle reach it.
class CListContainerElementUI : public CHorizontalLayoutUI {
public:
    std::wstring GetClass() const override { return L"ListContainerElementUI"; }
    void* GetInterface(const std::wstring& name) override;

    CListUI* GetOwner() const;
    int GetIndex() const;
    bool IsSelected() const { return m_bSelected; }
    void SetSelectedState(bool selected);

    void DoEvent(TEventUI& event) override;
    void PaintBkColor(HDC hDC) override;

private:
    bool m_bSelected = false;
    bool m_bHot = false;
};

}  // namespace windowkit
