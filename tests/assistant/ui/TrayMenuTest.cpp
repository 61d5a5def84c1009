/*
 * Tests the main menu through its geometry, its presses and the actions behind its entries, opened
 * both from a window and from the tray icon. The fixture uses the real application object but
 * replaces its update check and browser call with recorders, then destroys the object after each
 * test. Presses are sent directly and take effect at once, whereas the menu window disappears
 * after messages are pumped. An exit shows up as a quit message, which has to be looked for before
 * any pumping.
 */
#include "assistant/app/ZPAssistantImpl.h"
#include "assistant/services/WebServices.h"
#include "assistant/ui/ZPMenuWnd.h"
#include "assistant/ui/frames/ZPAboutFrame.h"
#include "assistant/ui/frames/ZPPCInfoFrame.h"
#include "assistant/ui/frames/ZPSetupFrame.h"
#include "assistant/ui/tray/TrayIconWindow.h"
#include "assistant/ui/tray/TrayiconControl.h"
#include "windowkit/UIControl.h"

#include "tests/support/TestSupport.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The entries both menus share, from top to bottom. MENU_EXIT is left out because just the tray
// menu has it.
const std::vector<std::wstring> kMainMenu = {L"MENU_SETUP", L"MENU_IECACHE", L"MENU_PCINFO", L"MENU_BBS",
                                             L"MENU_UPDATE", L"MENU_ABOUT"};

// left,top,right,bottom of the window on the screen.
std::vector<long> windowRect(HWND hWnd) {
    // Returned as a vector because EXPECT_EQ can't compare two RECT values.
    RECT rc{};
    GetWindowRect(hWnd, &rc);
    return {rc.left, rc.top, rc.right, rc.bottom};
}

// A quit message the last action posted, taken off the queue. Checked
// before any pumping, which would take it first.
bool quitPosted() {
    MSG msg;
    // The filter leaves other messages in the queue. Since the message is removed, a second call
    // answers false until something posts a new one.
    return PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

// A press inside the menu at client y, as the user's click.
void pressAt(ZPMenuWnd* menu, int y) {
    // At x 40 the press is well inside the menu, which is 110 pixels wide.
    SendMessageW(menu->GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, y));
}

// The client y of an entry's middle in the main menu.
int middleOf(ZPMenuWnd* menu, const std::wstring& name) {
    // Scans down for the first row that answers to the name and adds half an item. With items of
    // 32 pixels, an entry first met at 34 gives 50. An entry the menu lacks gives -1.
    for (int y = 0; y < menu->menuHeight(); ++y) {
        if (menu->itemAt(y) == name)
            return y + ZPMenuWnd::kItemHeight / 2;
    }
    return -1;
}

// The application object without its start-up: no main window, update
// checks and browser calls recorded instead of made.
class MainMenuTest : public ::testing::Test {
protected:
    // The recorders capture the fixture, so the application object must not outlive it; TearDown
    // destroys it in time.
    void SetUp() override {
        uitest::useAssistantSkin();
        owner_ = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 50, 50, 600, 400, nullptr, nullptr,
                                 nullptr, nullptr);
        app_ = ZPAssistantImpl::instance();
        app_->checkUpdate = [this](bool silent) { updates_.push_back(silent); };
        app_->openUrl = [this](const std::wstring& url) {
            urls_.push_back(url);
            return true;
        };
    }
    void TearDown() override {
        // The three handles are collected before the first window is destroyed, so no frame is
        // asked for its handle after its window has gone.
        for (HWND w : {app_->aboutFrame() ? app_->aboutFrame()->GetHWND() : nullptr,
                       app_->setupFrame() ? app_->setupFrame()->GetHWND() : nullptr,
                       app_->pcInfoFrame() ? app_->pcInfoFrame()->GetHWND() : nullptr}) {
            if (w)
                DestroyWindow(w);
        }
        if (ZPMenuWnd* menu = ZPMenuWnd::current())
            DestroyWindow(menu->GetHWND());
        // Loops until no box is found, which also removes one left by a failed test.
        while (HWND box = FindWindowW(L"KTPlayerMsgFrame", nullptr))
            DestroyWindow(box);
        // Closing messages run while the application object they may refer to still exists.
        test::pumpFor(50);
        ZPAssistantImpl::destroy();
        DestroyWindow(owner_);
        // Removes a leftover quit message, which could otherwise end the next test's pumping
        // early.
        quitPosted();
    }

    HWND owner_ = nullptr;
    ZPAssistantImpl* app_ = nullptr;
    std::vector<bool> updates_;
    std::vector<std::wstring> urls_;
};

// The point is the menu's top left corner when opened from a window and its bottom left corner
// when opened from the tray.
TEST_F(MainMenuTest, MenuButtonMenuHasSixItemsBelowThePointAndTrayMenuSevenAbove) {
    app_->showMainMenu(owner_, 300, 400, false);
    ZPMenuWnd* menu = ZPMenuWnd::current();
    ASSERT_NE(nullptr, menu);
    EXPECT_EQ(196, menu->menuHeight());
    std::vector<long> rc = windowRect(menu->GetHWND());
    // 300 plus a width of 110 is 410, and 400 plus a height of 196 is 596.
    EXPECT_EQ((std::vector<long>{300, 400, 410, 596}), rc);
    EXPECT_TRUE(IsWindowVisible(menu->GetHWND()));
    EXPECT_EQ(owner_, GetWindow(menu->GetHWND(), GW_OWNER));
    EXPECT_TRUE(GetWindowLongW(menu->GetHWND(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    // A missing entry gives -1, so a positive answer proves that the entry can be hit.
    for (const std::wstring& name : kMainMenu)
        EXPECT_GT(middleOf(menu, name), 0) << name.c_str();
    EXPECT_EQ(-1, middleOf(menu, L"MENU_EXIT"));

    int w = 0, h = 0;
    const std::vector<DWORD> pixels = uitest::capture(menu->GetHWND(), w, h);
    windowkit::CControlUI* setup = menu->GetPaintManager().FindControl(L"MENU_SETUP");
    ASSERT_NE(nullptr, setup);
    EXPECT_GT(uitest::coloursIn(pixels, w, setup->GetPos()), 2u) << "menu renders blank";
    // The text also holds the exit caption, so the font is checked for the longer tray menu as
    // well.
    EXPECT_TRUE(uitest::fontHasGlyphs(menu->GetPaintManager().GetFont(1), L"基础设置清除缓存生成诊断反馈建议检查更新关于澄枫退出"));
    EXPECT_TRUE(uitest::savePng(menu->GetHWND(), uitest::screenshotDir() + L"menu.png"));

    // Focus elsewhere closes it without a choice.
    SetFocus(owner_);
    ASSERT_TRUE(test::pumpUntil([] { return ZPMenuWnd::current() == nullptr; }, 3000));

    app_->showMainMenu(owner_, 300, 400, true);
    menu = ZPMenuWnd::current();
    ASSERT_NE(nullptr, menu);
    EXPECT_EQ(229, menu->menuHeight());
    rc = windowRect(menu->GetHWND());
    // The bottom edge is on the point and the top is at 171. The extra 33 pixels over the other
    // menu fit one separator and one item.
    EXPECT_EQ((std::vector<long>{300, 400 - 229, 410, 400}), rc);
    EXPECT_GT(middleOf(menu, L"MENU_EXIT"), middleOf(menu, L"MENU_ABOUT"));
}

// The rows probe the borders. The figures fit items of 32 pixels: 1 + 96 + 1 + 64 + 1 + 32 + 1 is
// 196. A border row counts to the item above it, so 33 is still the first entry and 34 the second,
// and the separator at 97 belongs to the third.
TEST_F(MainMenuTest, PressesChooseTheItemUnderThemOrNothing) {
    // Margin, edges and separators of the menu button's menu: 1 + 3 items,
    // a separator, 2 items, a separator, 1 item, 1 pixel below.
    const struct {
        int y;
        const wchar_t* chosen;
    } cases[] = {
        {0, L"MENU_SETUP"},  {1, L"MENU_SETUP"},    {33, L"MENU_SETUP"}, {34, L"MENU_IECACHE"},
        {97, L"MENU_PCINFO"}, {98, L"MENU_BBS"},     {162, L"MENU_UPDATE"}, {163, L"MENU_ABOUT"},
        {195, L"MENU_ABOUT"}, {196, L""},           {400, L""},
    };
    app_->showMainMenu(owner_, 300, 400, false);
    ZPMenuWnd* menu = ZPMenuWnd::current();
    ASSERT_NE(nullptr, menu);
    for (const auto& c : cases)
        EXPECT_EQ(c.chosen, menu->itemAt(c.y)) << c.y;

    // A press below the last item closes the menu without a choice.
    std::vector<std::wstring> chosen;
    // Shows the same menu again with a recorder as its handler, so a choice would land in the
    // vector and not start an action.
    menu->show(3, [&](const std::wstring& name) { chosen.push_back(name); }, 300, 400);
    // The handle is kept because the menu object must not be used once its window is gone, while
    // IsWindow can still be asked about a handle.
    const HWND hWnd = menu->GetHWND();
    pressAt(menu, 196);
    ASSERT_TRUE(test::pumpUntil([&] { return !IsWindow(hWnd); }, 3000));
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(nullptr, ZPMenuWnd::current());
}

// Opens the tray menu anew for each entry, as a press closes it, and checks the entry's visible
// effect.
TEST_F(MainMenuTest, EachEntryDoesItsAction) {
    const struct {
        const wchar_t* entry;
        std::function<bool()> done;
    } cases[] = {
        {L"MENU_SETUP", [this] { return app_->setupFrame() && IsWindowVisible(app_->setupFrame()->GetHWND()); }},
        {L"MENU_IECACHE",
         [] {
             HWND box = FindWindowW(L"KTPlayerMsgFrame", nullptr);
             return box && IsWindowVisible(box);
         }},
        {L"MENU_PCINFO", [this] { return app_->pcInfoFrame() && IsWindowVisible(app_->pcInfoFrame()->GetHWND()); }},
        {L"MENU_BBS",
         [this] {
             return urls_ == std::vector<std::wstring>{webservices::forumServer() +
                                                       L"/forum.php?mod=forumdisplay&fid=74"};
         }},
        {L"MENU_UPDATE", [this] { return updates_ == std::vector<bool>{false}; }},
        {L"MENU_ABOUT", [this] { return app_->aboutFrame() && IsWindowVisible(app_->aboutFrame()->GetHWND()); }},
        {L"MENU_EXIT", [] { return quitPosted(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.entry, c.entry + wcslen(c.entry)));
        // The effect must be absent beforehand, or it would prove nothing about this press.
        ASSERT_FALSE(c.done());
        app_->showMainMenu(owner_, 300, 500, true);
        ZPMenuWnd* menu = ZPMenuWnd::current();
        ASSERT_NE(nullptr, menu);
        const HWND hWnd = menu->GetHWND();
        pressAt(menu, middleOf(menu, c.entry));
        // Asked before pumping, because the pump would swallow the quit message. The answer is
        // kept since asking removes that message, so a second call would deny it; effects that
        // take longer are caught by the second call.
        const bool doneAtOnce = c.done();
        EXPECT_TRUE(test::pumpUntil([&] { return !IsWindow(hWnd); }, 3000));
        EXPECT_TRUE(doneAtOnce || c.done());
    }
    // A second request shows the window already open.
    ZPSetupFrame* setup = app_->setupFrame();
    // Hidden first, so that the second request has something to do. The same pointer afterwards
    // shows that no new window was made.
    ShowWindow(setup->GetHWND(), SW_HIDE);
    app_->onMainMenu(L"MENU_SETUP");
    EXPECT_EQ(setup, app_->setupFrame());
    EXPECT_TRUE(IsWindowVisible(setup->GetHWND()));
    // Closed, the window clears its holder's pointer.
    PostMessageW(setup->GetHWND(), WM_CLOSE, IDOK, 0);
    EXPECT_TRUE(test::pumpUntil([&] { return app_->setupFrame() == nullptr; }, 3000));
    // An unknown name must be ignored, leaving the settings window closed.
    app_->onMainMenu(L"MENU_UNKNOWN");
    EXPECT_EQ(nullptr, app_->setupFrame());
}

// Goes through the tray icon's life in order: hidden window, icon added, right click, commands,
// icon removed.
TEST_F(MainMenuTest, TrayRightClickOpensTheMenuAboveTheCursorAndCommandsAreHandled) {
    view::TrayiconControl tray(*app_);
    const HWND window = tray.window();
    ASSERT_NE(nullptr, window);
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    EXPECT_STREQ(L"KTAssistantTrayiconFrame", className);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, GetClassLongW(window, GCL_STYLE));
    EXPECT_FALSE(tray.iconShown());
    tray.addTrayIcon();
    EXPECT_TRUE(tray.iconShown());

    ASSERT_TRUE(SetCursorPos(400, 500));
    // The position is read back because Windows keeps the cursor on the screen and may have moved
    // it from the point asked for.
    POINT cursor{};
    GetCursorPos(&cursor);
    // The icon's number travels in wParam and the mouse event in lParam. The answer 1 stands for
    // handled, and the ignored mouse move below gets 0.
    EXPECT_EQ(1, SendMessageW(window, view::TrayIconWindow::kTrayMessage, view::TrayiconControl::kIconId,
                              WM_RBUTTONUP));
    ZPMenuWnd* menu = ZPMenuWnd::current();
    ASSERT_NE(nullptr, menu);
    EXPECT_EQ(229, menu->menuHeight());
    // The menu's bottom left corner is at the cursor, so its top lies 229 pixels above it.
    EXPECT_EQ((std::vector<long>{cursor.x, cursor.y - 229, cursor.x + 110, cursor.y}), windowRect(menu->GetHWND()));
    EXPECT_EQ(window, GetWindow(menu->GetHWND(), GW_OWNER));
    const HWND menuWindow = menu->GetHWND();
    pressAt(menu, middleOf(menu, L"MENU_EXIT"));
    EXPECT_TRUE(quitPosted());
    EXPECT_TRUE(test::pumpUntil([&] { return !IsWindow(menuWindow); }, 3000));

    // Other mouse messages are not the tray's.
    EXPECT_EQ(0, SendMessageW(window, view::TrayIconWindow::kTrayMessage, 0, WM_MOUSEMOVE));

    // This command is posted and handled by the pump. The quit command below is sent instead,
    // since pumping would remove the quit message before the check.
    PostMessageW(window, WM_COMMAND, view::TrayiconControl::kCheckUpdateCommand, 0);
    EXPECT_TRUE(test::pumpUntil([&] { return updates_ == std::vector<bool>{false}; }, 3000));
    SendMessageW(window, WM_COMMAND, view::TrayiconControl::kQuitCommand, 0);
    EXPECT_TRUE(quitPosted());

    // Removing the icon also destroys the hidden window behind it.
    tray.removeTrayIcon();
    EXPECT_FALSE(tray.iconShown());
    EXPECT_FALSE(IsWindow(window));
}

}  // namespace
