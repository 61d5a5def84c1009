#pragma once

#include "windowkit/WindowImplBase.h"

#include <functional>
#include <string>

// The gift-code box of the game-center page: two lines of text and a button
// that copies the second line (the code) and closes the box.
class ZPMessageboxEx : public windowkit::WindowImplBase {
public:
    static constexpr WORD kResourceId = 129;

    // Puts text on the clipboard on behalf of the owner window; answers
    // whether it did.
    using CopyText = std::function<bool(HWND clipboardOwner, const std::wstring& text)>;

    static constexpr UINT kIconId = 107;

    // Creates the box as a popup owned by owner (which also owns the
    // clipboard while the code is copied), centred, with the two texts, and
    // shows it with the focus; null when the window could not be made.
    // onClosed runs once from OnFinalMessage, just before the box deletes
    // itself.
    static ZPMessageboxEx* open(HWND owner, const std::wstring& text1, const std::wstring& text2, CopyText copyText,
                                std::function<void()> onClosed);

    void setTexts(const std::wstring& text1, const std::wstring& text2);

    void Notify(windowkit::TNotifyUI& msg) override;

protected:
    LPCWSTR GetWindowClassName() const override { return L"messagebox_ex"; }
    UINT GetClassStyle() const override { return CS_HREDRAW | CS_VREDRAW; }
    void OnFinalMessage(HWND hWnd) override;
    std::wstring GetSkinFile() override { return L"xml_messagebox_.xml"; }
    windowkit::UILIB_RESOURCETYPE GetResourceType() const override { return windowkit::UILIB_ZIPRESOURCE; }
    LPCWSTR GetResourceID() const override { return MAKEINTRESOURCEW(kResourceId); }

private:
    ZPMessageboxEx(HWND clipboardOwner, CopyText copyText);

    HWND m_clipboardOwner;
    CopyText m_copyText;
    std::function<void()> m_closeCallback;
    bool m_deletesItself = false;
};
