// The uninstaller's window under Xvfb: its pages, the progress display, the
// buttons' decisions and a screenshot of every page.
#include "uninstaller/UninstallMainWindow.h"
#include "uninstaller/UninstallUI.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/support/UiCapture.h"
#include "tests/support/TestSupport.h"
#include "windowkit/UIContainer.h"
#include "windowkit/UILabel.h"
#include "windowkit/UIProgress.h"

namespace {

struct Recorder : IUninstallUINotify {
    void onConfirm() override { calls.push_back(L"confirm"); }
    void onContinue() override { calls.push_back(L"continue"); }
    void onClosed() override { calls.push_back(L"closed"); }
    std::vector<std::wstring> calls;
};

std::wstring screenshot(const wchar_t* name) {
    return uitest::screenshotDir() + name;
}

class UninstallWindow : public ::testing::Test {
protected:
    void SetUp() override {
        UninstallUI::prepareKit(GetModuleHandleW(nullptr));
        ui_.reset(new UninstallUI(&notify_));
        ASSERT_NE(nullptr, hwnd()) << "the layout did not load";
        test::pumpFor(200);
    }
    windowkit::CPaintManagerUI& pm() { return ui_->window().GetPaintManager(); }
    HWND hwnd() { return ui_->window().GetHWND(); }
    int page() { return static_cast<windowkit::CTabLayoutUI*>(pm().FindControl(L"maintab"))->GetCurSel(); }
    std::wstring picture() { return pm().FindControl(L"backgroundImage")->GetBkImage(); }
    windowkit::CControlUI* visibleButton(const wchar_t* name) {
        // Two pages have a button of the same name: the one on the shown page.
        auto* tab = static_cast<windowkit::CTabLayoutUI*>(pm().FindControl(L"maintab"));
        auto* shown = static_cast<windowkit::CContainerUI*>(tab->GetItemAt(tab->GetCurSel()));
        return shown->FindControlByName(name);
    }
    void clickOn(const wchar_t* name) {
        windowkit::CControlUI* button = visibleButton(name);
        ASSERT_NE(nullptr, button) << name;
        pm().SendNotify(button, L"click");
    }
    // A page renders its picture and buttons, not a blank area, and its
    // Chinese texts have glyphs; the capture is saved.
    void expectRendered(const wchar_t* file) {
        test::pumpFor(300);
        int w = 0, h = 0;
        const std::vector<DWORD> pixels = uitest::capture(hwnd(), w, h);
        ASSERT_EQ(600, w);
        ASSERT_EQ(440, h);
        std::set<DWORD> writing;  // the white writing of the page picture
        for (int y = 150; y < 260; ++y)
            for (int x = 80; x < 520; ++x)
                writing.insert(pixels[static_cast<size_t>(y) * w + x]);
        EXPECT_GT(writing.size(), 8u) << file << " shows no writing";
        EXPECT_TRUE(uitest::savePng(hwnd(), screenshot(file))) << file;
    }

    Recorder notify_;
    std::unique_ptr<UninstallUI> ui_;
};

}  // namespace

TEST_F(UninstallWindow, OpensOnItsEmptyFirstPage) {
    wchar_t cls[64] = {}, title[64] = {};
    GetClassNameW(hwnd(), cls, 64);
    GetWindowTextW(hwnd(), title, 64);
    EXPECT_STREQ(L"UninstallAssistantWindow", cls);
    EXPECT_STREQ(L"\x6F84\x67AB\x624B\x6E38\x52A9\x624B", title);
    EXPECT_TRUE(IsWindowVisible(hwnd()));
    EXPECT_EQ(0, page());
    EXPECT_EQ(L"setup_wnd_back.png", picture());
    auto* title2 = static_cast<windowkit::CLabelUI*>(pm().FindControl(L"titlename"));
    EXPECT_TRUE(uitest::fontHasGlyphs(pm().GetFont(title2->GetFont()), title2->GetText()));
    // "取消确定下次再说继续卸载" in the buttons' font.
    EXPECT_TRUE(uitest::fontHasGlyphs(pm().GetFont(2), L"\x53D6\x6D88\x786E\x5B9A\x4E0B\x6B21\x518D\x8BF4\x7EE7\x7EED\x5378\x8F7D"));
    expectRendered(L"uninstall_page0.png");
}

TEST_F(UninstallWindow, ConfirmAndRunningPagesPassTheUsersDecisions) {
    ui_->showConfirmPage();
    test::pumpFor(100);
    EXPECT_EQ(1, page());
    EXPECT_EQ(L"uninstall_selected1.png", picture());
    expectRendered(L"uninstall_page1.png");
    clickOn(L"uninstSureBtn");
    EXPECT_EQ(std::vector<std::wstring>{L"confirm"}, notify_.calls);
    EXPECT_EQ(1, page()) << "the page stays while the check runs";

    // The notice text is not shown: the page reads as its picture.
    ui_->showRunningNotice(L"ignored");
    test::pumpFor(100);
    EXPECT_EQ(2, page());
    EXPECT_EQ(L"file='uninstall_selected2.png' dest='0,0,500,400' mask='0xffff00ff'", picture());
    expectRendered(L"uninstall_page2.png");

    ui_->notifyCheckPassed();
    test::pumpFor(100);
    EXPECT_EQ((std::vector<std::wstring>{L"confirm", L"continue"}), notify_.calls);

    clickOn(L"uninstCancel2Btn");
    EXPECT_TRUE(test::pumpUntil([&] { return !IsWindow(hwnd()); }, 2000));
    EXPECT_EQ(L"closed", notify_.calls.back());
}

TEST_F(UninstallWindow, ProgressOnlyMovesForwardAndTheFinishPageCloses) {
    ui_->showProgressPage();
    EXPECT_EQ(3, page());
    EXPECT_EQ(L"file='uninstalling.png' dest='0,0,500,400' mask='0xffff00ff'", picture());
    auto* bar = static_cast<windowkit::CProgressUI*>(pm().FindControl(L"installprogressbar"));
    auto* label = pm().FindControl(L"loadingprogresslabel");
    auto* left = pm().FindControl(L"loadingprogressleft");
    EXPECT_EQ(100, bar->GetValue()) << "full until the first progress";

    // The cleaner's two steps of 200, then a step back that changes nothing.
    struct Step {
        int count;
        int value;
        const wchar_t* text;
    } steps[] = {{1, 0, L"0%"}, {2, 1, L"1%"}, {160, 80, L"80%"}, {100, 80, L"80%"}};
    for (const Step& s : steps) {
        ui_->showProgress(L"C:\\inst\\zpmkuninst.exe", s.count, 200);
        test::pumpFor(50);
        EXPECT_EQ(s.value, bar->GetValue()) << s.count;
        EXPECT_EQ(s.text, label->GetText()) << s.count;
    }
    // The label rides at 80 % of the 600-pixel bar, 20 to its left.
    EXPECT_EQ(460, left->GetFixedWidth());
    expectRendered(L"uninstall_page3.png");

    ui_->showFinished();
    test::pumpFor(100);
    EXPECT_EQ(4, page());
    EXPECT_EQ(L"file='uninstall_sucess.png' dest='0,0,500,400' mask='0xffff00ff'", picture());
    expectRendered(L"uninstall_page4.png");
    // The finish page's button shares the first page's name and closes too.
    clickOn(L"uninstCancelBtn");
    EXPECT_TRUE(test::pumpUntil([&] { return !IsWindow(hwnd()); }, 2000));
    EXPECT_EQ(std::vector<std::wstring>{L"closed"}, notify_.calls);
}
