#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "windowkit/WindowImplBase.h"

namespace windowkit {
class CContainerUI;
}

// The popup menu every menu of the assistant uses: items and separators are
// appended in code, a button press inside chooses the item under it, and any
// press or the loss of the focus closes it. At most one exists at a time; it
// deletes itself when closed. Main thread only.
class ZPMenuWnd : public windowkit::WindowImplBase {
public:
    using Callback = std::function<void(const std::wstring& name)>;

    static constexpr int kItemHeight = 32;
    static constexpr int kItemWidth = 108;
    static constexpr int kWidth = 110;

    // The menu being built or shown; null when none is.
    static ZPMenuWnd* current() { return current_; }

    ZPMenuWnd();
    ~ZPMenuWnd() override;

    void appendItem(const std::wstring& name, const std::wstring& text);
    void appendSeparator();
    // 2 + 32 per item + 1 per separator.
    int menuHeight() const;
    // Placement by anchor (0 above-left, 1 below-left, 2 above-right, 3
    // below-right of the point; anything else at the screen origin), then
    // shown with the focus.
    void show(int anchor, Callback callback, int x, int y);
    // The item a press at client y chooses; empty when none.
    std::wstring itemAt(int y) const;

protected:
    LPCWSTR GetWindowClassName() const override { return L"assistantupdateframe"; }
    UINT GetClassStyle() const override { return CS_HREDRAW | CS_VREDRAW; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND hWnd) override;
    std::wstring GetSkinFile() override { return L"xml_menu.xml"; }
    windowkit::UILIB_RESOURCETYPE GetResourceType() const override { return windowkit::UILIB_ZIPRESOURCE; }
    LPCWSTR GetResourceID() const override { return MAKEINTRESOURCEW(129); }

private:
    windowkit::CContainerUI* list() const;
    void closeMenu();

    static ZPMenuWnd* current_;
    Callback callback_;
    // Set once the window exists: a window that failed to create is deleted
    // by its creator, not by itself.
    bool created_ = false;

    friend void addMenuItem(HWND owner, const std::wstring& name, const std::wstring& text);
};

// The menu functions the windows use: the first item creates the menu window
// (owned by owner, not shown yet), the rest append to it.
void addMenuItem(HWND owner, const std::wstring& name, const std::wstring& text);
void addMenuSeparator();
void showMenu(int anchor, ZPMenuWnd::Callback callback, int x, int y);
