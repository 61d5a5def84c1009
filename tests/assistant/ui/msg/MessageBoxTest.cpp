#include "assistant/ui/msg/MessageBox.h"
#include "assistant/ui/msg/MessageBoxWindow.h"
#include "windowkit/UIContainer.h"

#include "tests/support/TestSupport.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace msg;
using windowkit::CControlUI;

namespace {

// "请等待模拟器安装完成！", "提示", "确定", "取消"
const wchar_t kWaitText[] = L"\x8BF7\x7B49\x5F85\x6A21\x62DF\x5668\x5B89\x88C5\x5B8C\x6210\xFF01";
const wchar_t kTitle[] = L"\x63D0\x793A";

BOOL CALLBACK collectBox(HWND hWnd, LPARAM out) {
    wchar_t name[64] = {};
    GetClassNameW(hWnd, name, 64);
    if (wcscmp(name, L"KTPlayerMsgFrame") == 0)
        reinterpret_cast<std::vector<HWND>*>(out)->push_back(hWnd);
    return TRUE;
}

// Lets the boxes shown so far lay out and paint first.
std::vector<HWND> openBoxes() {
    test::pumpFor(100);
    std::vector<HWND> boxes;
    EnumThreadWindows(GetCurrentThreadId(), collectBox, reinterpret_cast<LPARAM>(&boxes));
    return boxes;
}

MessageBoxWindow* boxOf(HWND hWnd) {
    return reinterpret_cast<MessageBoxWindow*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
}

// An owner window and the boxes shown over it, through the skin in this
// program's resources.
class MessageBoxes : public testing::Test {
protected:
    void SetUp() override {
        uitest::useAssistantSkin();
        owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 100, 100, 600, 400, nullptr, nullptr,
                                nullptr, nullptr);
        ASSERT_NE(nullptr, owner);
    }
    void TearDown() override {
        for (HWND box : openBoxes())
            DestroyWindow(box);
        DestroyWindow(owner);
    }
    HWND onlyBox() {
        const std::vector<HWND> boxes = openBoxes();
        EXPECT_EQ(1u, boxes.size());
        return boxes.empty() ? nullptr : boxes[0];
    }
    CControlUI* find(HWND box, const wchar_t* name) { return boxOf(box)->GetPaintManager().FindControl(name); }
    void click(HWND box, CControlUI* control) {
        const RECT rc = control->GetPos();
        const LPARAM pt = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        SendMessageW(box, WM_MOUSEMOVE, 0, pt);
        SendMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, pt);
        SendMessageW(box, WM_LBUTTONUP, 0, pt);
    }
    bool closed(HWND box) {
        return test::pumpUntil([&] { return !IsWindow(box); }, 3000);
    }

    HWND owner = nullptr;
};

}  // namespace

TEST_F(MessageBoxes, SameTextWhileOpenShowsOneBox) {
    showMessageBox(owner, kWaitText, kTitle, okButton(nullptr));
    showMessageBox(owner, kWaitText, kTitle, okButton(nullptr));
    test::pumpFor(100);
    const HWND box = onlyBox();
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(kWaitText, find(box, L"descriptlabel")->GetText());
    EXPECT_EQ(kTitle, find(box, L"titlelabel")->GetText());
    EXPECT_FALSE(IsWindowEnabled(owner));
    EXPECT_EQ(owner, GetWindow(box, GW_OWNER));

    // Once it is closed, the same text shows again.
    MSG escape{box, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    windowkit::CPaintManagerUI::TranslateMessage(&escape);
    ASSERT_TRUE(closed(box));
    showMessageBox(owner, kWaitText, kTitle, okButton(nullptr));
    EXPECT_EQ(1u, openBoxes().size());
}

TEST_F(MessageBoxes, QuestionLaysOutCentredButtonsSizedByText) {
    showMessageBox(owner, L"question", kTitle, okButton(nullptr), cancelButton(nullptr));
    showMessageBox(owner, L"five", kTitle, MessageButton{L"12345", nullptr, true});
    for (HWND box : openBoxes()) {
        auto* bar = static_cast<windowkit::CContainerUI*>(find(box, L"bottombar"));
        ASSERT_NE(nullptr, bar);
        const bool question = find(box, L"descriptlabel")->GetText() == L"question";
        ASSERT_EQ(question ? 4 : 3, bar->GetCount());
        // [spacer] buttons [spacer], the spacers equally wide.
        const RECT first = bar->GetItemAt(0)->GetPos();
        const RECT last = bar->GetItemAt(bar->GetCount() - 1)->GetPos();
        EXPECT_NEAR(first.right - first.left, last.right - last.left, 1);
        if (question) {
            EXPECT_EQ(L"\x786E\x5B9A", bar->GetItemAt(1)->GetText());
            EXPECT_EQ(L"\x53D6\x6D88", bar->GetItemAt(2)->GetText());
            for (int i : {1, 2}) {
                const RECT rc = bar->GetItemAt(i)->GetPos();
                EXPECT_EQ(90, rc.right - rc.left);
                EXPECT_EQ(30, rc.bottom - rc.top);
            }
            EXPECT_LT(bar->GetItemAt(1)->GetPos().right, bar->GetItemAt(2)->GetPos().left);
        } else {
            const RECT rc = bar->GetItemAt(1)->GetPos();
            EXPECT_EQ(110, rc.right - rc.left);
        }
    }
}

TEST_F(MessageBoxes, ButtonRunsItsCallbackWhileTheBoxIsStillShown) {
    std::vector<std::wstring> ran;
    bool shownDuringCallback = false;
    HWND box = nullptr;
    showMessageBox(owner, L"ask", kTitle, okButton([&] {
                       ran.push_back(L"ok");
                       shownDuringCallback = IsWindowVisible(box) != FALSE;
                   }),
                   cancelButton([&] { ran.push_back(L"cancel"); }));
    box = onlyBox();
    ASSERT_NE(nullptr, box);
    auto* bar = static_cast<windowkit::CContainerUI*>(find(box, L"bottombar"));
    click(box, bar->GetItemAt(1));
    EXPECT_EQ((std::vector<std::wstring>{L"ok"}), ran);
    EXPECT_TRUE(shownDuringCallback);
    ASSERT_TRUE(closed(box));
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(MessageBoxes, CloseButtonRunsOnlyTheCloseCallbackAndEscapeRunsNone) {
    std::vector<std::wstring> ran;
    showMessageBox(owner, L"closing", kTitle, okButton([&] { ran.push_back(L"ok"); }),
                   [&] { ran.push_back(L"close"); });
    HWND box = onlyBox();
    ASSERT_NE(nullptr, box);
    click(box, find(box, L"closebtn"));
    ASSERT_TRUE(closed(box));
    EXPECT_EQ((std::vector<std::wstring>{L"close"}), ran);
    EXPECT_TRUE(IsWindowEnabled(owner));

    showMessageBox(owner, L"escaping", kTitle, okButton([&] { ran.push_back(L"ok"); }),
                   [&] { ran.push_back(L"close"); });
    box = onlyBox();
    MSG escape{box, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    EXPECT_TRUE(windowkit::CPaintManagerUI::TranslateMessage(&escape));
    ASSERT_TRUE(closed(box));
    EXPECT_EQ((std::vector<std::wstring>{L"close"}), ran);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(MessageBoxes, OwnerStaysDisabledUntilItsLastBoxCloses) {
    showMessageBox(owner, L"first", kTitle, okButton(nullptr));
    showMessageBox(owner, L"second", kTitle, okButton(nullptr));
    std::vector<HWND> boxes = openBoxes();
    ASSERT_EQ(2u, boxes.size());
    boxOf(boxes[0])->Close(IDOK);
    ASSERT_TRUE(closed(boxes[0]));
    EXPECT_FALSE(IsWindowEnabled(owner));
    boxOf(boxes[1])->Close(IDOK);
    ASSERT_TRUE(closed(boxes[1]));
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(MessageBoxes, CallbackThatAsksAgainKeepsTheOwnerDisabled) {
    showMessageBox(owner, L"step one", kTitle,
                   okButton([&] { showMessageBox(owner, L"step two", kTitle, okButton(nullptr)); }));
    HWND first = onlyBox();
    auto* bar = static_cast<windowkit::CContainerUI*>(find(first, L"bottombar"));
    click(first, bar->GetItemAt(1));
    ASSERT_TRUE(closed(first));
    const HWND second = onlyBox();
    ASSERT_NE(nullptr, second);
    EXPECT_FALSE(IsWindowEnabled(owner));
}
