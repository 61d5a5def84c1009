/*
 * Opens the message box over a visible owner window, presses its copy button with synthetic mouse
 * messages, then checks what the copy callback received and that the window goes away.
 */
#include "assistant/ui/ZPMessageboxEx.h"
#include "windowkit/UIControl.h"

#include "tests/support/TestSupport.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

TEST(ZPMessageboxEx, CopyButtonCopiesTheCodeAndCloses) {
    uitest::useAssistantSkin();
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 100, 100, 600, 400, nullptr, nullptr,
                                 nullptr, nullptr);
    HWND copiedFor = nullptr;
    std::wstring copied;
    bool closed = false;
    ZPMessageboxEx* box = ZPMessageboxEx::open(
        owner, L"gift ready", L"CODE-1234",
        [&](HWND clipboardOwner, const std::wstring& text) {
            copiedFor = clipboardOwner;
            copied = text;
            return true;
        },
        [&] { closed = true; });
    ASSERT_NE(nullptr, box);
    // Saved before the click so that the last IsWindow check needs no call through box once it has
    // closed.
    const HWND hWnd = box->GetHWND();
    EXPECT_EQ(owner, GetWindow(hWnd, GW_OWNER));
    windowkit::CControlUI* button = box->GetPaintManager().FindControl(L"copyCodeBtn");
    ASSERT_NE(nullptr, button);
    EXPECT_EQ(L"gift ready", box->GetPaintManager().FindControl(L"descriptlabel1")->GetText());

    const RECT rc = button->GetPos();
    // Aims at the button's centre: edges 20 and 80 give 50.
    const LPARAM pt = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    SendMessageW(hWnd, WM_MOUSEMOVE, 0, pt);
    SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, pt);
    SendMessageW(hWnd, WM_LBUTTONUP, 0, pt);
    EXPECT_EQ(L"CODE-1234", copied);
    EXPECT_EQ(owner, copiedFor);
    // SendMessageW returns only after the handler has run, so the copy is checked at once, while
    // the close callback gets up to 3000 ms of message pumping.
    EXPECT_TRUE(test::pumpUntil([&] { return closed; }, 3000));
    EXPECT_FALSE(IsWindow(hWnd));
    DestroyWindow(owner);
}
