#pragma once

#include "windowkit/UILabel.h"

namespace windowkit {

// A horizontal bar: the fore picture covers the part of the width that the
// value has reached.
class CProgressUI : public CLabelUI {
public:
    CProgressUI();
    std::wstring GetClass() const override { return L"ProgressUI"; }
    void* GetInterface(const std::wstring& name) override;

    int GetMinValue() const { return m_nMin; }
    int GetMaxValue() const { return m_nMax; }
    void SetMinValue(int value);
    void SetMaxValue(int value);
    int GetValue() const { return m_nValue; }
    // Clamped to [min, max].
    void SetValue(int value);
    // Width in pixels that the fore picture covers now.
    int GetValueWidth() const;

    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    void PaintStatusImage(HDC hDC) override;

private:
    int m_nMin = 0;
    int m_nMax = 100;
    int m_nValue = 0;
    std::wstring m_sForeImage;
    DWORD m_dwForeColor = 0;
};

}  // namespace windowkit
