#pragma once

#include "windowkit/UILabel.h"

namespace windowkit {

// Text entry through a native edit child of the window. Raises "setfocus",
// "killfocus", "textchanged" and "return". The native edit is shown while
// it has the focus or holds text: an empty edit shows what the layout paints
// there (its background, a hint label beneath), and a click brings the
// native edit up. The native edit takes the control's text and background
// colours.
class CEditUI : public CLabelUI {
public:
    CEditUI();
    ~CEditUI() override;
    std::wstring GetClass() const override { return L"EditUI"; }
    void* GetInterface(const std::wstring& name) override;

    std::wstring GetText() const override;
    void SetText(const std::wstring& text) override;
    void SetVisible(bool visible) override;
    void SetEnabled(bool enabled) override;
    void SetFocus() override;
    void SetReadOnly(bool readOnly);
    HWND GetNativeWindow() const { return m_hWnd; }

    void SetPos(const RECT& rc) override;
    void DoInit() override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintText(HDC) override {}
    void DoEvent(TEventUI& event) override;

    // Colours the native edit (WM_CTLCOLOREDIT); null to leave the system's.
    HBRUSH ColorNative(HDC hDC);

    // A WM_COMMAND notification code of the native edit.
    void OnNativeCommand(WORD code);

protected:
    virtual DWORD nativeStyle() const;
    // Shows or hides the native edit by the rule above.
    void updateNative();
    static LRESULT CALLBACK editProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = nullptr;
    WNDPROC m_oldProc = nullptr;
    HBRUSH m_hBackBrush = nullptr;  // of the background colour, made on first use
    bool m_bNativeFocused = false;
    bool m_bReadOnly = false;
    bool m_bPassword = false;
    int m_nMaxChar = 255;
    std::wstring m_sNormalImage;
    std::wstring m_sHotImage;
    std::wstring m_sFocusedImage;
};

// Long read-only text with a vertical scroll bar.
class CRichEditUI : public CEditUI {
public:
    CRichEditUI();
    std::wstring GetClass() const override { return L"RichEditUI"; }
    void* GetInterface(const std::wstring& name) override;

protected:
    DWORD nativeStyle() const override;
};

}  // namespace windowkit
