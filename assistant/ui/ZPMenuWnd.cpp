/*
 * Builds one popup menu piece by piece and reports the choice through a callback. The free
 * functions at the end reach the menu through the static current_, which the constructor sets: the
 * first addMenuItem creates the window, later calls append to its list control, and showMenu
 * sizes, places and focuses it. From then on HandleMessage drives everything: a press is turned
 * into an item name by height arithmetic, the menu is closed, and the name goes to the callback.
 * Closing clears current_, so the next addMenuItem starts a fresh menu.
 */
#include "assistant/ui/ZPMenuWnd.h"

#include <windowsx.h>

#include "assistant/ui/controls/ZPButtonEx.h"
#include "utility/log/logger.h"
#include "windowkit/UIContainer.h"

using namespace windowkit;
using utility::logger;

namespace {

// Separators are recognised by this name alone, in menuHeight and in itemAt. An item given the
// same name would count as 1 pixel high and could not be chosen.
const wchar_t kSeparatorName[] = L"setperater";

}  // namespace

ZPMenuWnd* ZPMenuWnd::current_ = nullptr;

ZPMenuWnd::ZPMenuWnd() {
    current_ = this;
}

ZPMenuWnd::~ZPMenuWnd() {
    // A newer menu may already be current by the time this one is destroyed, and its pointer must
    // survive.
    if (current_ == this)
        current_ = nullptr;
}

CContainerUI* ZPMenuWnd::list() const {
    return static_cast<CContainerUI*>(
        const_cast<CPaintManagerUI&>(m_PaintManager).FindControl(L"menuListLayout"));
}

void ZPMenuWnd::appendItem(const std::wstring& name, const std::wstring& text) {
    CContainerUI* items = list();
    if (!items)
        return;
    auto* item = new ZPButtonEx;
    item->SetName(name);
    item->SetText(text);
    // menuHeight and itemAt count kItemHeight for each item without asking the control, so the
    // height set here must stay the same constant.
    item->SetFixedHeight(kItemHeight);
    item->SetFixedWidth(kItemWidth);
    item->SetTextColor(0xFFFFFFFF);
    item->SetFont(1);
    item->SetAttribute(L"hotbkcolor", L"#ff00c1a5");
    items->Add(item);
}

void ZPMenuWnd::appendSeparator() {
    CContainerUI* items = list();
    if (!items)
        return;
    auto* line = new CControlUI;
    line->SetName(kSeparatorName);
    line->SetFixedHeight(1);
    line->SetPadding(RECT{10, 0, 10, 0});
    line->SetBkColor(0xff485976);
    items->Add(line);
}

int ZPMenuWnd::menuHeight() const {
    int height = 2;
    if (CContainerUI* items = list()) {
        for (int i = 0; i < items->GetCount(); ++i)
            height += items->GetItemAt(i)->GetName() == kSeparatorName ? 1 : kItemHeight;
    }
    return height;
}

void ZPMenuWnd::show(int anchor, Callback callback, int x, int y) {
    callback_ = std::move(callback);
    const int height = menuHeight();
    int left = 0;
    int top = 0;
    switch (anchor) {
    // The left-hand anchors put the menu's last pixel column on x, as kWidth is 110. For two items
    // and a separator the height is 2 + 64 + 1 = 67, so anchor 0 at (500, 400) gives left 391 and
    // top 333.
    case 0: left = x - 109; top = y - height; break;
    case 1: left = x - 109; top = y; break;
    case 2: left = x; top = y - height; break;
    case 3: left = x; top = y; break;
    default: break;
    }
    MoveWindow(m_hWnd, left, top, kWidth, height, TRUE);
    ShowWindow(true, true);
    // Without the focus the menu would get no WM_KILLFOCUS, which is what closes it when the user
    // turns elsewhere.
    SetFocus(m_hWnd);
}

std::wstring ZPMenuWnd::itemAt(int y) const {
    CContainerUI* items = list();
    if (!items)
        return std::wstring();
    // The first item starts below a 1-pixel margin; a press on a separator or
    // on that margin counts for the item below it.
    int edge = 1;
    // edge is the running lower bound of the entries passed so far. For item, separator, item it
    // goes 1, 33, 34, 66, so y = 50 passes the first item and yields the second.
    for (int i = 0; i < items->GetCount(); ++i) {
        CControlUI* entry = items->GetItemAt(i);
        if (entry->GetName() == kSeparatorName) {
            edge += 1;
            continue;
        }
        edge += kItemHeight;
        if (edge >= y)
            return entry->GetName();
    }
    return std::wstring();
}

void ZPMenuWnd::closeMenu() {
    // A menu that the choice opens is a new one, not more items on this.
    if (current_ == this)
        current_ = nullptr;
    Close(IDOK);
}

LRESULT ZPMenuWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
        // The name is copied out before closing, while the list is still there to be searched.
        const std::wstring chosen = itemAt(GET_Y_LPARAM(lParam));
        closeMenu();
        // An item with an empty name closes the menu without any callback.
        if (!chosen.empty() && callback_) {
            // The choice may open windows that take the focus from this one.
            const Callback callback = std::move(callback_);
            callback(chosen);
        }
        return 1;
    }
    case WM_KILLFOCUS:
        closeMenu();
        return 1;
    default:
        return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
    }
}

void ZPMenuWnd::OnFinalMessage(HWND hWnd) {
    WindowImplBase::OnFinalMessage(hWnd);
    if (created_)
        delete this;
}

void addMenuItem(HWND owner, const std::wstring& name, const std::wstring& text) {
    if (!ZPMenuWnd::current()) {
        auto* menu = new ZPMenuWnd;
        if (!menu->Create(owner, L"", WS_POPUPWINDOW, WS_EX_TOOLWINDOW | WS_EX_TOPMOST)) {
            logger::doLog(logger::kError, L"menu window not created, error = %d", static_cast<int>(GetLastError()));
            // The destructor clears current_ again, so the next addMenuItem tries to create a
            // window anew.
            delete menu;
            return;
        }
        menu->created_ = true;
    }
    ZPMenuWnd::current()->appendItem(name, text);
}

void addMenuSeparator() {
    if (ZPMenuWnd* menu = ZPMenuWnd::current())
        menu->appendSeparator();
}

void showMenu(int anchor, ZPMenuWnd::Callback callback, int x, int y) {
    // Without a current menu, for instance when no item was added, the callback is dropped and
    // never runs.
    if (ZPMenuWnd* menu = ZPMenuWnd::current())
        menu->show(anchor, std::move(callback), x, y);
}
