/*
 * Opens skinned windows for real, captures their pixels and checks that chosen areas are not flat
 * and that the fonts have glyphs for the text. Each test loads the skin before its first window,
 * pumps messages so that painting finishes, then captures and saves a PNG. Two tests find the
 * message box by its window class and reach its controls through the window object; the third
 * builds a small layout of custom controls in a host window.
 */
#include "assistant/emulator/InstallReasons.h"
#include "assistant/ui/controls/ZPDownloadingControl.h"
#include "assistant/ui/controls/ZPLabelBtnControl.h"
#include "assistant/ui/msg/MessageBox.h"
#include "windowkit/UILabel.h"
#include "windowkit/UIManager.h"
#include "windowkit/WindowImplBase.h"

#include "tests/support/TestSupport.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>


// Screenshots of the skinned windows go to <build>\screenshots; a window that
// renders blank, or whose Chinese text has no glyphs, fails here.
namespace {

// The search covers all top-level windows and returns one match, so a test has to destroy its box
// before it opens another.
HWND findBox() {
    return FindWindowW(L"KTPlayerMsgFrame", nullptr);
}

}  // namespace

// showMessageBox returns while the box is still open, which lets the test examine it and destroy
// it itself.
TEST(SkinRender, MessageBoxShowsItsFrameTextAndButtons) {
    uitest::useAssistantSkin();
    HWND owner = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr,
                                 nullptr);
    // "确定要删除这个游戏吗？" question with "确定" and "取消".
    msg::showMessageBox(owner, L"\x786E\x5B9A\x8981\x5220\x9664\x8FD9\x4E2A\x6E38\x620F\x5417\xFF1F",
                        L"\x63D0\x793A", msg::okButton(nullptr), msg::cancelButton(nullptr));
    HWND box = findBox();
    ASSERT_NE(nullptr, box);
    test::pumpFor(300);
    // The pointer to the window object is kept in the window's user data. The cast checks nothing,
    // so what is stored there must really be of this type.
    auto* window = reinterpret_cast<windowkit::WindowImplBase*>(GetWindowLongPtrW(box, GWLP_USERDATA));
    windowkit::CPaintManagerUI& pm = window->GetPaintManager();

    int w = 0, h = 0;
    const std::vector<DWORD> pixels = uitest::capture(box, w, h);
    for (const wchar_t* name : {L"titlelabel", L"descriptlabel", L"bottombar", L"closebtn"}) {
        windowkit::CControlUI* c = pm.FindControl(name);
        ASSERT_NE(nullptr, c) << name;
        // The limit is higher than for a merely non-blank area: a background and one more colour
        // are not enough.
        EXPECT_GT(uitest::coloursIn(pixels, w, c->GetPos()), 2u) << name << " renders blank";
    }
    // The title bar's colour and the panel below it.
    EXPECT_EQ(0x161C28u, pixels[static_cast<size_t>(34) * w + 200]);
    // A pixel's index is its row times the width plus its column, so this one is 60 down and 10
    // across. Both colours are compared exactly, so a new skin colour has to be entered here too.
    EXPECT_EQ(0x1E2430u, pixels[static_cast<size_t>(60) * w + 10]);

    auto* text = static_cast<windowkit::CLabelUI*>(pm.FindControl(L"descriptlabel"));
    EXPECT_TRUE(uitest::fontHasGlyphs(pm.GetFont(text->GetFont()), text->GetText()));
    // Covers the characters of both button captions and the title, which the label check above
    // does not reach.
    EXPECT_TRUE(uitest::fontHasGlyphs(pm.GetFont(2), L"\x786E\x5B9A\x53D6\x6D88\x63D0\x793A"));

    EXPECT_TRUE(uitest::savePng(box, uitest::screenshotDir() + L"messagebox.png"));
    // The box goes before its owner, whose destruction would take an owned window with it.
    DestroyWindow(box);
    DestroyWindow(owner);
}

// Two install failures as the user sees them, for the documentation.
TEST(SkinRender, InstallFailureMessagesFitTheirBox) {
    uitest::useAssistantSkin();
    HWND owner = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr,
                                 nullptr);
    // Passed to failureMessage as the general text beside the specific code. The test does not fix
    // the wording returned; it requires the box to show exactly that wording.
    const std::wstring generic = L"【王者荣耀】安装失败！请尝试从【澄枫游戏中心】安装。";
    struct Shot {
        const wchar_t* code;
        const wchar_t* file;
    } shots[] = {
        {L"INSTALL_FAILED_NO_MATCHING_ABIS", L"install-failed-abi.png"},
        {L"INSTALL_FAILED_VERSION_DOWNGRADE", L"install-failed-downgrade.png"},
    };
    for (const Shot& shot : shots) {
        // The same result is used for display and comparison, so the text may change without
        // breaking the test.
        const std::wstring text = installreasons::failureMessage(L"王者荣耀", shot.code, generic);
        msg::showMessageBox(owner, text, L"出错提示", msg::okButton(nullptr));
        HWND box = findBox();
        ASSERT_NE(nullptr, box);
        test::pumpFor(300);
        auto* window = reinterpret_cast<windowkit::WindowImplBase*>(GetWindowLongPtrW(box, GWLP_USERDATA));
        windowkit::CPaintManagerUI& pm = window->GetPaintManager();
        auto* label = static_cast<windowkit::CLabelUI*>(pm.FindControl(L"descriptlabel"));
        ASSERT_NE(nullptr, label);
        // The label must hold the complete text. Whether long lines fit the box is left to the
        // eye, in the saved picture.
        EXPECT_EQ(text, std::wstring(label->GetText()));
        EXPECT_TRUE(uitest::fontHasGlyphs(pm.GetFont(label->GetFont()), label->GetText())) << shot.file;
        int w = 0, h = 0;
        const std::vector<DWORD> pixels = uitest::capture(box, w, h);
        EXPECT_GT(uitest::coloursIn(pixels, w, label->GetPos()), 2u) << shot.file << " renders blank";
        EXPECT_TRUE(uitest::savePng(box, uitest::screenshotDir() + shot.file));
        DestroyWindow(box);
        // Lets the closing messages run, so that the next round's search finds the new box and not
        // the old one.
        test::pumpFor(100);
    }
    DestroyWindow(owner);
}

// The three columns have the same icon and shade, differing in progress; just the first has a tile
// below it.
TEST(SkinRender, CustomControlsDrawTheirPictures) {
    uitest::useAssistantSkin();
    uitest::HostWindow host;
    // "王者荣耀" as a tile name; the tiles at 0, 300 and 700 thousandths.
    ASSERT_TRUE(host.open(
        "<HorizontalLayout bkcolor='#FF1E2430' inset='12,12,12,12' childpadding='16'>"
        "<Font name='\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91' size='12' default='true'/>"
        "<VerticalLayout width='106'><Container height='72' padding='17,0,17,0'>"
        "<ZPImageControl name='icon0' bkimage='app_icon.png'/>"
        "<ZPDownloadingControl name='shade0' bkimage='downloading_bg.png'/></Container>"
        "<ZPLabelBtnControl name='tile0' height='110'/></VerticalLayout>"
        "<VerticalLayout width='106'><Container height='72' padding='17,0,17,0'>"
        "<ZPImageControl bkimage='app_icon.png'/>"
        "<ZPDownloadingControl name='shade1' bkimage='downloading_bg.png'/></Container></VerticalLayout>"
        "<VerticalLayout width='106'><Container height='72' padding='17,0,17,0'>"
        "<ZPImageControl bkimage='app_icon.png'/>"
        "<ZPDownloadingControl name='shade2' bkimage='downloading_bg.png'/></Container></VerticalLayout>"
        "<Control/></HorizontalLayout>",
        420, 220));
    // Progress counts in thousandths, so 300 is 30 percent. The casts rely on the names and
    // control types in the layout above.
    static_cast<ZPDownloadingControl*>(host.find(L"shade1"))->setProgress(300);
    static_cast<ZPDownloadingControl*>(host.find(L"shade2"))->setProgress(700);
    auto* tile = static_cast<ZPLabelBtnControl*>(host.find(L"tile0"));
    // The label is the tile's own part and does not appear in the layout, so its existence is
    // checked before use.
    ASSERT_NE(nullptr, tile->nameLabel());
    tile->nameLabel()->SetText(L"\x738B\x8005\x8363\x8000");
    // The progress and the name were set after the window opened and need another paint before the
    // capture.
    test::pumpFor(300);

    int w = 0, h = 0;
    const std::vector<DWORD> pixels = uitest::capture(host.GetHWND(), w, h);
    // A picture must bring more colours than text does. The shades have no check of their own and
    // are there to be compared in the saved image.
    EXPECT_GT(uitest::coloursIn(pixels, w, host.find(L"icon0")->GetPos()), 4u);
    EXPECT_GT(uitest::coloursIn(pixels, w, tile->nameLabel()->GetPos()), 2u);
    windowkit::CPaintManagerUI& pm = host.manager();
    EXPECT_TRUE(uitest::fontHasGlyphs(pm.GetFont(tile->nameLabel()->GetFont()), tile->nameLabel()->GetText()));
    EXPECT_TRUE(uitest::savePng(host.GetHWND(), uitest::screenshotDir() + L"controls.png"));
}
