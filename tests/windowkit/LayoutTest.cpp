/*
 * Builds small skins from XML and compares the rectangles and settings that result, all without a
 * window. The builder creates the controls, the manager takes the root through AttachDialog, and
 * SetPos on the root runs the layout, after which controls are found by name. The tests that
 * change a floating position or the column count call SetPos again before they compare. Further
 * tests cover editing containers, factories for unknown elements, defaults, includes and list
 * selection.
 */
#include "windowkit/UIButton.h"
#include "windowkit/UIContainer.h"
#include "windowkit/UIDlgBuilder.h"
#include "windowkit/UIList.h"
#include "windowkit/UIManager.h"
#include "windowkit/UIResource.h"
#include "windowkit/UIScrollBar.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace windowkit;

namespace {

// Builds a layout against a manager without a window and lays it out.
struct Built {
    CPaintManagerUI manager;
    CControlUI* root = nullptr;
    std::wstring unknown;

    // The unknown names are saved here because the builder ends with the constructor. The root is
    // attached before SetPos so that the layout runs with the manager in place. A null root is
    // skipped and left for the test to assert on.
    explicit Built(const std::string& xml, const RECT& area = RECT{0, 0, 400, 300},
                   IDialogBuilderCallback* callback = nullptr) {
        CDialogBuilder builder;
        root = builder.CreateFromText(xml, callback, &manager);
        unknown = builder.GetUnknownElements();
        if (root) {
            manager.AttachDialog(root);
            root->SetPos(area);
        }
    }
    // A missing name records a failure and returns a rectangle of -1 values instead of following a
    // null pointer, so the test can go on to its other checks.
    RECT pos(const wchar_t* name) {
        CControlUI* c = manager.FindControl(name);
        EXPECT_NE(nullptr, c) << name;
        return c ? c->GetPos() : RECT{-1, -1, -1, -1};
    }
};

// Comparing side by side makes a failure name the edge that is off, with the control in the
// message.
void expectRect(const RECT& expected, const RECT& actual, const char* what) {
    EXPECT_EQ(expected.left, actual.left) << what;
    EXPECT_EQ(expected.top, actual.top) << what;
    EXPECT_EQ(expected.right, actual.right) << what;
    EXPECT_EQ(expected.bottom, actual.bottom) << what;
}

}  // namespace

TEST(Layout, VerticalFixedAutoPaddingInsetAndChildPadding) {
    Built b("<VerticalLayout inset='10,5,10,5' childpadding='4'>"
            "  <Control name='top' height='40'/>"
            "  <Control name='fill'/>"
            "  <Control name='padded' height='20' width='100' padding='5,3,0,7'/>"
            "  <Control name='hidden' height='50' visible='false'/>"
            "</VerticalLayout>");
    ASSERT_NE(nullptr, b.root);
    // Inner area 380x290; fixed 40 + (20+3+7) + two gaps of 4 = 78; fill gets 212.
    expectRect({10, 5, 390, 45}, b.pos(L"top"), "top");
    // fill starts at 45 + 4 = 49 and ends at 49 + 212 = 261. padded follows at 261 + 4 + 3 = 268,
    // ends at 288, and its bottom padding of 7 reaches the inset edge at 295. The hidden control
    // takes neither height nor a gap.
    expectRect({10, 49, 390, 261}, b.pos(L"fill"), "fill");
    expectRect({15, 268, 115, 288}, b.pos(L"padded"), "padded");
}

TEST(Layout, HorizontalSharesTheRestBetweenAutomaticChildren) {
    Built b("<HorizontalLayout>"
            "  <Control name='a'/>"
            "  <Button name='ok' width='90' height='30' padding='5,0,15,0'/>"
            "  <Control name='b'/>"
            "</HorizontalLayout>",
            RECT{0, 0, 301, 100});
    ASSERT_NE(nullptr, b.root);
    // 301 - 110 = 191 shared: 95 and the rest 96.
    expectRect({0, 0, 95, 100}, b.pos(L"a"), "a");
    // ok takes 90 plus its padding of 5 and 15, the 110 above: it starts at 95 + 5 = 100, and b
    // follows at 190 + 15 = 205. The odd pixel goes to the last automatic child.
    expectRect({100, 0, 190, 30}, b.pos(L"ok"), "ok");
    expectRect({205, 0, 301, 100}, b.pos(L"b"), "b");
}

TEST(Layout, FloatingChildrenSitRelativeToTheirParent) {
    Built b("<VerticalLayout>"
            "  <Control height='100'/>"
            "  <Container name='box' inset='2,2,2,2'>"
            "    <Control name='f1' float='true' pos='20,18,750,518'/>"
            "    <Control name='f2' float='true' pos='350,15,0,0' width='60' height='20'/>"
            "  </Container>"
            "</VerticalLayout>",
            RECT{0, 0, 800, 700});
    ASSERT_NE(nullptr, b.root);
    // box begins at y = 100 and its inset moves the origin to (2, 102), so f1 starts at (22, 120)
    // and ends at (752, 620). f2 has 0 for right and bottom, and its size comes from width and
    // height: 352 + 60 = 412 and 117 + 20 = 137.
    expectRect({22, 120, 752, 620}, b.pos(L"f1"), "f1");
    expectRect({352, 117, 412, 137}, b.pos(L"f2"), "f2");

    // Moved by code.
    b.manager.FindControl(L"f2")->SetFloatPos(RECT{0, 60, 100, 80});
    b.root->SetPos(RECT{0, 0, 800, 700});
    // The new origin is 0 + 2 and 60 + 102 = 162. The width stays 60 although the given rectangle
    // is 100 wide, because the fixed size wins.
    expectRect({2, 162, 62, 182}, b.pos(L"f2"), "f2 moved");
}

TEST(Layout, TileRowsWrap) {
    Built b("<TileLayout name='tiles' itemsize='100,120' childpadding='10'>"
            "  <Control name='t0'/><Control name='t1'/><Control name='t2'/>"
            "  <Control name='t3'/><Control name='t4' padding='5,5,5,5'/>"
            "</TileLayout>",
            RECT{0, 0, 340, 400});
    ASSERT_NE(nullptr, b.root);
    // (340 + 10) / 110 = 3 columns.
    expectRect({0, 0, 100, 120}, b.pos(L"t0"), "t0");
    // Each column advances by 100 + 10, so t2 starts at 220, and the fourth tile wraps to y = 120
    // + 10 = 130. t4 has the cell from (110, 130) to (210, 250), and its padding takes 5 off each
    // side.
    expectRect({220, 0, 320, 120}, b.pos(L"t2"), "t2");
    expectRect({0, 130, 100, 250}, b.pos(L"t3"), "t3");
    expectRect({115, 135, 205, 245}, b.pos(L"t4"), "t4");

    auto* tiles = static_cast<CTileLayoutUI*>(b.manager.FindControl(L"tiles"));
    tiles->SetColumns(5);
    b.root->SetPos(RECT{0, 0, 340, 400});
    // A set column count overrides the one derived from the width: the fifth cell starts at 4 *
    // 110 = 440, beyond the 340 wide area, and padding moves t4 to 445.
    expectRect({445, 5, 535, 115}, b.pos(L"t4"), "t4 in one row");
}

TEST(Layout, TabShowsTheSelectedPage) {
    Built b("<TabLayout name='maintab' selectedid='1'>"
            "  <Control name='p0'/><Control name='p1'/><Control name='p2'/>"
            "</TabLayout>");
    ASSERT_NE(nullptr, b.root);
    auto* tab = static_cast<CTabLayoutUI*>(b.root->GetInterface(L"TabLayout"));
    ASSERT_NE(nullptr, tab);
    EXPECT_EQ(1, tab->GetCurSel());
    EXPECT_FALSE(b.manager.FindControl(L"p0")->IsVisible());
    EXPECT_TRUE(b.manager.FindControl(L"p1")->IsVisible());
    tab->SetAttribute(L"selectedid", L"2");
    EXPECT_TRUE(b.manager.FindControl(L"p2")->IsVisible());
    EXPECT_FALSE(b.manager.FindControl(L"p1")->IsVisible());
    // With three pages the last index is 2, so 3 is refused and the selection stays.
    EXPECT_FALSE(tab->SelectItem(3));
    EXPECT_EQ(2, tab->GetCurSel());
}

TEST(Layout, ScrollingClampsAndMovesChildren) {
    Built b("<VerticalLayout name='list' vscrollbar='true'>"
            "  <Control name='r0' height='60'/><Control height='60'/><Control height='60'/>"
            "  <Control name='r3' height='60'/><Control height='60'/>"
            "</VerticalLayout>",
            RECT{0, 0, 200, 200});
    ASSERT_NE(nullptr, b.root);
    auto* list = static_cast<CContainerUI*>(b.root->GetInterface(L"Container"));
    // Five rows of 60 make 300, which is 100 more than the visible 200.
    EXPECT_EQ(100, list->GetScrollRange().cy);
    // Content width loses the bar.
    EXPECT_EQ(192, b.pos(L"r0").right);
    // The position is cut to the range of 100, which puts r3 at 3 * 60 - 100 = 80. The children
    // move at once, with no further SetPos, and a negative position is cut to 0 in the same way.
    list->SetScrollPos(SIZE{0, 100 + 8888});
    EXPECT_EQ(100, list->GetScrollPos().cy);
    EXPECT_EQ(80, b.pos(L"r3").top);
    list->SetScrollPos(SIZE{0, -5});
    EXPECT_EQ(0, list->GetScrollPos().cy);
    EXPECT_EQ(180, b.pos(L"r3").top);

    // Content that fits needs no bar and keeps the whole width.
    Built small("<VerticalLayout vscrollbar='true'><Control name='only' height='60'/></VerticalLayout>",
                RECT{0, 0, 200, 200});
    EXPECT_EQ(200, small.pos(L"only").right);
}

TEST(Layout, ContainerEditing) {
    Built b("<HorizontalLayout name='row'><Control name='a'/><Control name='z'/></HorizontalLayout>");
    auto* row = static_cast<CContainerUI*>(b.root->GetInterface(L"Container"));
    auto* inserted = new CControlUI;
    inserted->SetName(L"mid");
    // The index is 2 - 1 = 1, so the control lands between a and z. From here on it belongs to the
    // container, and the test does not delete it.
    ASSERT_TRUE(row->AddAt(inserted, row->GetCount() - 1));
    EXPECT_EQ(inserted, row->GetItemAt(1));
    EXPECT_EQ(L"z", row->GetItemAt(2)->GetName());
    // This one can live on the stack: 7 is past the three children, and a refused control stays
    // with the caller.
    CControlUI stray;
    EXPECT_FALSE(row->AddAt(&stray, 7));
    EXPECT_TRUE(row->Remove(inserted));
    EXPECT_EQ(nullptr, b.manager.FindControl(L"mid"));
    row->RemoveAll();
    EXPECT_EQ(0, row->GetCount());
}

namespace {

// Notes each name it is asked for, in order, and makes a control for exactly one of them.
// Returning null tells the builder that the name is not known here either.
struct Factory : IDialogBuilderCallback {
    CControlUI* CreateControl(const std::wstring& name) override {
        asked += name + L";";
        if (name == L"ZPWidget") {
            auto* c = new CButtonUI;
            // The tag lets the test recognise the control as one made by this factory.
            c->SetTag(42);
            return c;
        }
        return nullptr;
    }
    std::wstring asked;
};

}  // namespace

TEST(Builder, UnknownElementsGoToTheFactoryByExactName) {
    Factory factory;
    Built b("<HorizontalLayout>"
            "  <ZPWidget name='w1'/>"
            "  <zpwidget name='w2'/>"
            "  <label name='lower'/>"
            "  <Label name='label'/>"
            "</HorizontalLayout>",
            RECT{0, 0, 400, 300}, &factory);
    ASSERT_NE(nullptr, b.root);
    ASSERT_NE(nullptr, b.manager.FindControl(L"w1"));
    EXPECT_EQ(42u, b.manager.FindControl(L"w1")->GetTag());
    EXPECT_EQ(nullptr, b.manager.FindControl(L"w2"));
    EXPECT_EQ(nullptr, b.manager.FindControl(L"lower"));
    EXPECT_NE(nullptr, b.manager.FindControl(L"label"));
    // Known kit names never reach the factory.
    EXPECT_EQ(L"ZPWidget;zpwidget;label;", factory.asked);
    // ZPWidget is not listed because the factory made it. The two refused names are left, and
    // label shows that the kit's own names are matched by case as well.
    EXPECT_EQ(L"zpwidget,label", b.unknown);
}

TEST(Builder, ProcessWideFactoryAndDefaults) {
    CPaintManagerUI::SetControlFactory([](const std::wstring& name) -> CControlUI* {
        return name == L"ZPPlugin" ? new CControlUI : nullptr;
    });
    Built b("<Window size='386,172' caption='0,0,0,40' mininfo='300,200' sizebox='4,4,4,4' roundcorner='4,4'>"
            "  <Font name='\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91' size='12' default='true'/>"
            "  <Font name='\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91' size='16'/>"
            "  <Default name='Button' value='height=\"32\" textcolor=\"#FFFFFFFF\"'/>"
            "  <VerticalLayout><ZPPlugin name='plug'/><Button name='b' width='90'/></VerticalLayout>"
            "</Window>");
    // The factory is shared by the whole process, so it is cleared before the first ASSERT, which
    // could leave the test and let later tests inherit it.
    CPaintManagerUI::SetControlFactory(nullptr);
    ASSERT_NE(nullptr, b.root);
    EXPECT_NE(nullptr, b.manager.FindControl(L"plug"));
    EXPECT_EQ(386, b.manager.GetInitSize().cx);
    EXPECT_EQ(40, b.manager.GetCaptionRect().bottom);
    EXPECT_EQ(300, b.manager.GetMinInfo().cx);
    EXPECT_EQ(4, b.manager.GetSizeBox().left);
    EXPECT_EQ(4, b.manager.GetRoundCorner().cy);
    CControlUI* button = b.manager.FindControl(L"b");
    // The height comes from the Default for Button and the width from the element's own attribute,
    // so both sources are merged.
    EXPECT_EQ(32, button->GetFixedHeight());
    EXPECT_EQ(90, button->GetFixedWidth());
    LOGFONTW lf{};
    // Index 1 is the second Font element, and -1 falls back to the one marked as default. A size
    // of 16 becomes an lfHeight of -16, which GDI takes as character height rather than cell
    // height. The face name, UTF-8 bytes in the XML, has to come back as UTF-16.
    GetObjectW(b.manager.GetFont(1), sizeof(lf), &lf);
    EXPECT_EQ(-16, lf.lfHeight);
    EXPECT_STREQ(L"\x5FAE\x8F6F\x96C5\x9ED1", lf.lfFaceName);
    GetObjectW(b.manager.GetFont(-1), sizeof(lf), &lf);
    EXPECT_EQ(-12, lf.lfHeight);
}

TEST(Builder, IncludesComeFromTheSkinFolderWithEitherSeparator) {
    const std::wstring dir = test::makeTempDir(L"wkinclude");
    CreateDirectoryW((dir + L"\\parts").c_str(), nullptr);
    ASSERT_TRUE(test::writeFile(dir + L"\\parts\\row.xml", "<Control name='included' height='25'/>"));
    ASSERT_TRUE(test::writeFile(dir + L"\\scrollbar.xml",
                                "<Window><Default name='VScrollBar' value='width=\"12\"'/></Window>"));
    ASSERT_TRUE(test::writeFile(dir + L"\\main.xml",
                                "<Window><Include source='scrollbar.xml'/>"
                                "<VerticalLayout name='list' vscrollbar='true'>"
                                "<Include source='parts/row.xml'/><Include source='parts\\row.xml' count='20'/>"
                                "<Include source='missing.xml'/>"
                                "</VerticalLayout></Window>"));
    CResourceManager::SetResourcePath(dir);
    CPaintManagerUI manager;
    CDialogBuilder builder;
    CControlUI* root = builder.Create(L"main.xml", nullptr, &manager);
    ASSERT_NE(nullptr, root);
    manager.AttachDialog(root);
    root->SetPos(RECT{0, 0, 200, 100});
    // The root is the VerticalLayout inside Window, not the Window element itself.
    auto* list = static_cast<CContainerUI*>(root->GetInterface(L"Container"));
    // One row from the first include and 20 from the one with a count make 21, and the missing
    // file adds nothing without failing the build. At 25 each the rows need 525 of the 100
    // available, so the bar shows. Its width of 12 comes from the included Default and leaves 200
    // - 12 = 188 for the rows.
    EXPECT_EQ(21, list->GetCount());
    ASSERT_NE(nullptr, list->GetVerticalScrollBar());
    EXPECT_EQ(12, list->GetVerticalScrollBar()->GetFixedWidth());
    EXPECT_EQ(188, manager.FindControl(L"included")->GetPos().right);
    // The resource path is static and would otherwise still point at the deleted folder in later
    // tests.
    CResourceManager::SetResourcePath(L"");
    test::removeTree(dir);
}

TEST(List, SelectionAndItemSelect) {
    // Declared before the layout, the recorder is destroyed after it, so the manager does not
    // outlive a notifier it was given.
    struct Recorder : INotifyUI {
        void Notify(TNotifyUI& msg) override {
            if (msg.sType == L"itemselect")
                seen.push_back(static_cast<int>(msg.wParam));
        }
        std::vector<int> seen;
    } recorder;
    Built b("<List name='list'><ListContainerElement height='60'/><ListContainerElement height='60'/></List>");
    b.manager.AddNotifier(&recorder);
    auto* list = static_cast<CListUI*>(b.root->GetInterface(L"List"));
    ASSERT_NE(nullptr, list);
    TEventUI down;
    down.Type = UIEVENT_BUTTONDOWN;
    list->GetItemAt(1)->DoEvent(down);
    EXPECT_EQ(1, list->GetCurSel());
    EXPECT_TRUE(list->SelectItem(-1));
    EXPECT_EQ(-1, list->GetCurSel());
    EXPECT_FALSE(list->SelectItem(2));
    // Only the click reports a selection: clearing it with -1 succeeds silently, and index 2 is
    // refused because the list has two items.
    EXPECT_EQ(std::vector<int>{1}, recorder.seen);
}
