/*
 * Sends mouse messages to a small hosted window and checks three kinds of outcome: messages posted
 * to the registered main window, click notes gathered by the host, and the tile's own click
 * callback. The fixture registers its recorder and the menu query before the layout is opened and
 * takes both away afterwards, because ZPControlContext outlives a single test. Posted messages
 * reach the recorder when the queue is pumped, so tests read them through delivered(). Visibility
 * and callback counts change inside the sent message and are checked straight after it.
 */
#include "assistant/ui/controls/ZPButtonMenu.h"
#include "assistant/ui/controls/ZPControlContext.h"
#include "assistant/ui/controls/ZPLabelBtnControl.h"
#include "windowkit/UIButton.h"
#include "windowkit/UILabel.h"

#include "tests/support/TestSupport.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

using windowkit::CControlUI;

namespace {

// A tab button, a tile's menu button and a tile's name label in a window;
// what they post lands in a recorder standing in for the main window.
class ZPControlEvents : public testing::Test {
protected:
    void SetUp() override {
        uitest::useAssistantSkin();
        ZPControlContext::setMainWindow(recorder.hwnd());
        // The query captures the fixture and reads menuOpen at the moment a control asks, so a
        // test flips the field without registering anything again.
        ZPControlContext::setPopupMenuQuery([this] { return menuOpen; });
        ASSERT_TRUE(host.open("<VerticalLayout>"
                              "<HorizontalLayout height='40'>"
                              "<ZPButtonEx name='tab' width='100' buttonIndex='2'/>"
                              "<ZPMenuBtn name='menu' width='100'/><Control/>"
                              "</HorizontalLayout>"
                              "<HorizontalLayout height='120'><ZPLabelBtnControl name='tile' width='106'/>"
                              "<Control/></HorizontalLayout>"
                              "<Control/></VerticalLayout>",
                              300, 200));
        // Casting a null pointer gives null, so the check below still catches a tile missing from
        // the layout.
        tile = static_cast<ZPLabelBtnControl*>(host.find(L"tile"));
        ASSERT_NE(nullptr, tile);
        tile->setClickCallback([this] { ++clicks; });
    }
    void TearDown() override {
        // Both hooks refer to this fixture: the window handle to its recorder, the query to its
        // this pointer. Left in place, they would dangle once the test object is destroyed.
        ZPControlContext::setMainWindow(nullptr);
        ZPControlContext::setPopupMenuQuery(nullptr);
    }
    // The name must exist in the layout, as the result of find is used without a check. Control
    // positions are client coordinates, which is also what mouse messages carry.
    POINT centreOf(const wchar_t* name) {
        const RECT rc = host.find(name)->GetPos();
        return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    }
    // SendMessageW returns after the window has handled the message, so its direct effects can be
    // checked on the next line.
    void send(UINT msg, POINT pt, WPARAM keys = 0) {
        SendMessageW(host.GetHWND(), msg, keys, MAKELPARAM(pt.x, pt.y));
    }
    void press(POINT pt) {
        send(WM_MOUSEMOVE, pt);
        send(WM_LBUTTONDOWN, pt, MK_LBUTTON);
        // The release carries no MK_LBUTTON, since the key flags tell which buttons are still
        // down.
        send(WM_LBUTTONUP, pt);
    }
    // Returns a copy of everything recorded since the test began, not just the newest messages. A
    // second call therefore counts the earlier posts again.
    std::vector<uitest::MessageRecorder::Posted> delivered() {
        test::pumpFor(50);
        return recorder.posted;
    }
    // Both halves of the swap must hold; a tile showing its button and its name together does not
    // count.
    bool startShown() { return tile->startButton()->IsVisible() && !tile->nameLabel()->IsVisible(); }

    uitest::MessageRecorder recorder;
    uitest::HostWindow host;
    ZPLabelBtnControl* tile = nullptr;
    bool menuOpen = false;
    int clicks = 0;
};

}  // namespace

TEST_F(ZPControlEvents, TabButtonPostsItsIndexOncePerPressAndNeverClicks) {
    press(centreOf(L"tab"));
    press(centreOf(L"tab"));
    const auto posted = delivered();
    // Two presses are six mouse messages but give two posts, so neither the move nor the release
    // adds one.
    ASSERT_EQ(2u, posted.size());
    for (const auto& p : posted) {
        EXPECT_EQ(ZPControlContext::kTabButtonDown, p.msg);
        // The 2 is the buttonIndex attribute given to the tab in the layout.
        EXPECT_EQ(2u, p.wParam);
        EXPECT_EQ(0, p.lParam);
    }
    EXPECT_TRUE(host.notes.empty());
}

TEST_F(ZPControlEvents, MenuButtonRightPressPostsTheControlAndPosition) {
    const POINT pt = centreOf(L"menu");
    send(WM_MOUSEMOVE, pt);
    send(WM_RBUTTONDOWN, pt, MK_RBUTTON);
    const auto posted = delivered();
    // The move that came before the right press must not post anything, or this count would be 2.
    ASSERT_EQ(1u, posted.size());
    EXPECT_EQ(ZPControlContext::kMenuButtonRightDown, posted[0].msg);
    EXPECT_EQ(reinterpret_cast<WPARAM>(host.find(L"menu")), posted[0].wParam);
    EXPECT_EQ(MAKELPARAM(pt.x, pt.y), posted[0].lParam);
    // A left click is still the button's own.
    press(pt);
    EXPECT_EQ((std::vector<std::wstring>{L"click:menu"}), host.notes);
}

TEST_F(ZPControlEvents, TileSwapsNameForStartButtonOnlyWhenActiveAndNoMenuIsOpen) {
    const RECT rc = tile->GetPos();
    const POINT inside{rc.left + 10, rc.top + 10};
    // This lies 20 pixels past the tile's right edge, over the empty control beside it, so the
    // tile sees the mouse leave while the window still gets the move.
    const POINT outside{rc.right + 20, rc.top + 10};
    struct Case {
        int state;
        bool menu;
        bool swaps;
    };
    // States 0 and 3 let the button appear; 1, 2 and 4 do not. The last case repeats state 0 with
    // a menu open, which shows that the menu alone blocks the swap.
    for (const Case c : {Case{0, false, true}, Case{3, false, true}, Case{1, false, false}, Case{2, false, false},
                         Case{4, false, false}, Case{0, true, false}}) {
        tile->setState(c.state);
        menuOpen = c.menu;
        send(WM_MOUSEMOVE, inside);
        EXPECT_EQ(c.swaps, startShown()) << "state " << c.state << " menu " << c.menu;
        // Leaving must bring the name back, which also gives the next case a fresh entry into the
        // tile.
        send(WM_MOUSEMOVE, outside);
        EXPECT_FALSE(startShown());
    }
}

TEST_F(ZPControlEvents, LeavingForTheStartButtonKeepsIt) {
    const RECT rc = tile->GetPos();
    send(WM_MOUSEMOVE, POINT{rc.left + 5, rc.top + 5});
    ASSERT_TRUE(startShown());
    test::pumpFor(50);  // the shown button gets its place in the next layout
    const RECT start = tile->startButton()->GetPos();
    // Going from the tile onto its own child also takes the mouse off the tile's surface; if that
    // counted as leaving, the button would vanish before it could be clicked.
    send(WM_MOUSEMOVE, POINT{(start.left + start.right) / 2, (start.top + start.bottom) / 2});
    EXPECT_TRUE(startShown());
    press(POINT{(start.left + start.right) / 2, (start.top + start.bottom) / 2});
    EXPECT_EQ((std::vector<std::wstring>{L"click:gameStartBtn"}), host.notes);
}

TEST_F(ZPControlEvents, TilePressesRunTheCallbackWhenActiveAndRightPressPosts) {
    const RECT rc = tile->GetPos();
    const POINT pt{rc.left + 5, rc.top + 5};
    // No state has been set yet, so this also shows that a new tile starts out active.
    press(pt);
    EXPECT_EQ(1, clicks);
    tile->setState(2);
    press(pt);
    EXPECT_EQ(1, clicks);

    tile->setState(0);
    send(WM_MOUSEMOVE, pt);
    ASSERT_TRUE(startShown());
    send(WM_RBUTTONDOWN, pt, MK_RBUTTON);
    EXPECT_FALSE(startShown());
    // The right press runs the callback too, taking the count from 1 to 2, and hides the start
    // button.
    EXPECT_EQ(2, clicks);
    const auto posted = delivered();
    ASSERT_EQ(1u, posted.size());
    EXPECT_EQ(ZPControlContext::kLabelButtonRightDown, posted[0].msg);
    EXPECT_EQ(reinterpret_cast<WPARAM>(tile), posted[0].wParam);
    EXPECT_EQ(MAKELPARAM(pt.x, pt.y), posted[0].lParam);

    tile->setState(1);
    send(WM_RBUTTONDOWN, pt, MK_RBUTTON);
    EXPECT_EQ(2, clicks);
    // With state 1 the right press still posts, giving a second record beside the one above, but
    // the callback stays silent.
    EXPECT_EQ(2u, delivered().size());
}
