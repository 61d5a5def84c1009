#pragma once

#include "windowkit/UILabel.h"

namespace windowkit {

// A label that can be pressed: state pictures and colours, "click" when the
// left button goes up inside it.
class CButtonUI : public CLabelUI {
public:
    CButtonUI();
    std::wstring GetClass() const override { return L"ButtonUI"; }
    void* GetInterface(const std::wstring& name) override;

    bool Activate() override;
    void SetNormalImage(const std::wstring& image);
    void SetHotImage(const std::wstring& image);
    void SetPushedImage(const std::wstring& image);
    void SetDisabledImage(const std::wstring& image);
    void SetHotTextColor(DWORD color) { m_dwHotTextColor = color; }
    bool IsHot() const { return (m_uButtonState & kHot) != 0; }
    bool IsPushed() const { return (m_uButtonState & kPushed) != 0; }

    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    void DoEvent(TEventUI& event) override;
    void PaintBkColor(HDC hDC) override;
    void PaintStatusImage(HDC hDC) override;

protected:
    enum : UINT { kHot = 1, kPushed = 2, kCaptured = 4 };
    DWORD currentTextColor() const override;

    UINT m_uButtonState = 0;
    std::wstring m_sNormalImage;
    std::wstring m_sHotImage;
    std::wstring m_sPushedImage;
    std::wstring m_sDisabledImage;
    DWORD m_dwHotTextColor = 0;
    DWORD m_dwPushedTextColor = 0;
    DWORD m_dwHotBkColor = 0;
};

// A check box, or a radio button when it belongs to a group.
class COptionUI : public CButtonUI {
public:
    ~COptionUI() override;
    std::wstring GetClass() const override { return L"OptionUI"; }
    void* GetInterface(const std::wstring& name) override;

    const std::wstring& GetGroup() const { return m_sGroupName; }
    void SetGroup(const std::wstring& group);
    bool IsSelected() const { return m_bSelected; }
    // Raises "selectchanged" when the state changes and sendNotify is true.
    void Selected(bool selected, bool sendNotify = true);

    bool Activate() override;
    void SetManager(CPaintManagerUI* manager, CControlUI* parent) override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    void PaintStatusImage(HDC hDC) override;

private:
    bool m_bSelected = false;
    std::wstring m_sGroupName;
    std::wstring m_sSelectedImage;
    std::wstring m_sSelectedHotImage;
};

}  // namespace windowkit
