/*
 * Drives a real window, built from a layout file written to a temporary folder, and checks what it
 * reports, shows and paints. The fixture makes a fresh window for each test, and input is sent
 * straight to its window procedure, so the handling is over when the send returns. Notifications
 * are collected as strings, events reaching one container are recorded with their position, and
 * painting is judged from pixels. Closing is the exception to the direct style: the tests pump
 * messages until the window's last callback sets a flag.
 */
#include "windowkit/UIButton.h"
#include "windowkit/UIContainer.h"
#include "windowkit/UIEdit.h"
#include "windowkit/UILabel.h"
#include "windowkit/UIResource.h"
#include "windowkit/WindowImplBase.h"

#include "tests/support/TestSupport.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace windowkit;

namespace {

// "微软雅黑", "确定", "中文测试"
const char kFace[] = "\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91";
// The same six characters as the title's text in the layout, here in UTF-16. The glyph check
// passes their count by hand, so the string, the count and the array size change together.
const wchar_t kChinese[] = L"\x786E\x5B9A\x4E2D\x6587\x6D4B\x8BD5";

// The tests lean on these measures. The rows are 40 high, which puts the title at 40 to 80, the
// buttons at 80 to 120 and the recorder at 120 to 160. The floating edit starts at 200,165, clear
// of the points and areas that other tests use.
const std::string kLayout = std::string(
    "<Window size='300,200' caption='0,0,0,40' roundcorner='4,4'>"
    "<Font name='") + kFace + "' size='14' default='true'/>"
    "<VerticalLayout bkcolor='#FF2B3A4F'>"
    "  <HorizontalLayout height='40'>"
    "    <Control/><Button name='closebtn' width='30' height='30' bkcolor='#FF884444'/>"
    "  </HorizontalLayout>"
    "  <Label name='title' height='40' textcolor='#FFFFFFFF' align='center' text='\xE7\xA1\xAE\xE5\xAE\x9A"
    "\xE4\xB8\xAD\xE6\x96\x87\xE6\xB5\x8B\xE8\xAF\x95'/>"
    "  <HorizontalLayout height='40' childpadding='10'>"
    "    <Button name='okbtn' width='90' bkcolor='#FF0078D7' text='OK' textcolor='#00FFFFFF'"
    "      tooltip='Confirm the choice'/>"
    "    <Option name='chk' width='40'/>"
    "    <Option name='r1' width='40' group='g' selected='true'/>"
    "    <Option name='r2' width='40' group='g'/>"
    "  </HorizontalLayout>"
    "  <Recorder name='rec' height='40' childpadding='0'>"
    "    <Control width='50'/><Label name='inner' width='50'/>"
    "  </Recorder>"
    "  <Control/>"
    "  <Edit name='edit' float='true' pos='200,165,290,190' textcolor='#FFFFFFFF' bkcolor='#FF102030'/>"
    "</VerticalLayout></Window>";

// Records what reaches a container, from itself or bubbled up from children.
class RecorderUI : public CHorizontalLayoutUI {
public:
    std::vector<std::pair<int, bool>> events;  // type, point inside us
    void DoEvent(TEventUI& event) override {
        // Recorded before the base class acts, so an event raised by that handling would come
        // after this one. The flag tells a leave towards a child, with the point still inside,
        // from a leave of the whole container.
        events.emplace_back(event.Type, PtInRect(&m_rcItem, event.ptMouse) != FALSE);
        CHorizontalLayoutUI::DoEvent(event);
    }
};

class TestWindow : public WindowImplBase {
public:
    std::vector<std::wstring> notes;
    // Must point at a live flag before the window is created, because the final callback writes
    // through it without a check.
    bool* finished = nullptr;

    void Notify(TNotifyUI& msg) override {
        // Stored as type:name, for example click:okbtn, with nothing after the colon when there is
        // no sender. The base class still gets the message, so its own handling goes on as usual.
        notes.push_back(msg.sType + L":" + (msg.pSender ? msg.pSender->GetName() : L""));
        WindowImplBase::Notify(msg);
    }

protected:
    LPCWSTR GetWindowClassName() const override { return L"windowkit_test_window"; }
    UINT GetClassStyle() const override { return CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS; }
    std::wstring GetSkinFile() override { return L"window.xml"; }
    CControlUI* CreateControl(const std::wstring& name) override {
        // Only the test's own element is made here; for other names null says that this window has
        // no control of its own to offer.
        return name == L"Recorder" ? new RecorderUI : nullptr;
    }
    void OnFinalMessage(HWND) override { *finished = true; }
};

class WindowKitWindow : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // The layout file and the resource path have to be in place before the window is created,
        // since it looks up window.xml by name alone.
        ASSERT_TRUE(test::writeFile(dir_ + L"\\window.xml", kLayout));
        CResourceManager::SetResourcePath(dir_);
        window.finished = &finished;
        // The size of 10 by 10 is deliberately unlike the layout's 300 by 200, so the size test
        // can tell which of the two the window took.
        ASSERT_NE(nullptr, window.Create(nullptr, L"kit test", WS_POPUP | WS_CLIPCHILDREN, 0, 100, 100, 10, 10));
        window.ShowWindow(true, true);
        test::pumpFor(50);
    }
    void TearDown() override {
        // Tests that close the window have set the flag already, and their handle must not be
        // destroyed a second time.
        if (!finished)
            DestroyWindow(window.GetHWND());
        // The resource path outlives this fixture, so it is reset before the base class ends the
        // test.
        CResourceManager::SetResourcePath(L"");
        TempDirTest::TearDown();
    }
    POINT centreOf(const wchar_t* name) {
        CControlUI* c = window.GetPaintManager().FindControl(name);
        // An ASSERT cannot be used in a function that returns a value, so a missing control is
        // reported here and the point falls back to 0,0.
        EXPECT_NE(nullptr, c) << name;
        const RECT rc = c ? c->GetPos() : RECT{};
        return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    }
    void click(const wchar_t* name) {
        const POINT pt = centreOf(name);
        // The move comes first so that the control is under the mouse before the press, as with a
        // real click. The coordinates are relative to the client area, like the control positions.
        SendMessageW(window.GetHWND(), WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
        SendMessageW(window.GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
        SendMessageW(window.GetHWND(), WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    }

    TestWindow window;
    bool finished = false;
};

}  // namespace

TEST_F(WindowKitWindow, TakesTheLayoutSize) {
    RECT rc{};
    GetWindowRect(window.GetHWND(), &rc);
    EXPECT_EQ(300, rc.right - rc.left);
    EXPECT_EQ(200, rc.bottom - rc.top);
}

TEST_F(WindowKitWindow, ClicksAndSelectionsNotify) {
    click(L"okbtn");
    click(L"chk");
    click(L"chk");
    click(L"r2");
    // An option without a group toggles, so each of the two clicks on chk changes it. In a group
    // one click makes two changes, and the old choice reports its loss before the new one reports
    // its gain.
    const std::vector<std::wstring> expected{
        L"click:okbtn",        L"click:chk", L"selectchanged:chk", L"click:chk", L"selectchanged:chk",
        L"click:r2",           L"selectchanged:r1", L"selectchanged:r2",
    };
    EXPECT_EQ(expected, window.notes);
    auto* r1 = static_cast<COptionUI*>(window.GetPaintManager().FindControl(L"r1"));
    auto* r2 = static_cast<COptionUI*>(window.GetPaintManager().FindControl(L"r2"));
    EXPECT_FALSE(r1->IsSelected());
    EXPECT_TRUE(r2->IsSelected());
}

TEST_F(WindowKitWindow, PressReleasedOutsideIsNoClick) {
    const POINT pt = centreOf(L"okbtn");
    SendMessageW(window.GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    // The point 5,190 lies below the button rows and left of the edit, so the release lands on no
    // button.
    SendMessageW(window.GetHWND(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 190));
    SendMessageW(window.GetHWND(), WM_LBUTTONUP, 0, MAKELPARAM(5, 190));
    EXPECT_TRUE(window.notes.empty());
}

TEST_F(WindowKitWindow, RestingOnAControlShowsItsToolTipAndLeavingHidesIt) {
    const HWND hWnd = window.GetHWND();
    auto rest = [&](const wchar_t* name) {
        const POINT pt = centreOf(name);
        SendMessageW(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
        // The system sends this message only after the mouse has rested for a while; sending it
        // directly spares the test the wait.
        SendMessageW(hWnd, WM_MOUSEHOVER, 0, MAKELPARAM(pt.x, pt.y));
    };
    auto tipShown = [&] {
        // The tooltip window may not exist yet, and then none counts as shown.
        const HWND tip = window.GetPaintManager().GetToolTipWindow();
        return tip && IsWindowVisible(tip);
    };

    rest(L"title");
    EXPECT_FALSE(tipShown()) << "a control without a tooltip shows none";

    rest(L"okbtn");
    const HWND tip = window.GetPaintManager().GetToolTipWindow();
    ASSERT_NE(nullptr, tip);
    EXPECT_TRUE(tipShown());
    wchar_t text[64] = {};
    TTTOOLINFOW info{};
    // The V2 size leaves out the structure's last field. Common controls before version 6 do not
    // accept the full size.
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.hwnd = hWnd;
    info.lpszText = text;
    SendMessageW(tip, TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&info));
    EXPECT_STREQ(L"Confirm the choice", text);
    EXPECT_EQ(hWnd, GetWindow(tip, GW_OWNER));

    rest(L"title");
    EXPECT_FALSE(tipShown()) << "moving to another control hides it";

    rest(L"okbtn");
    ASSERT_TRUE(tipShown());
    SendMessageW(hWnd, WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(tipShown()) << "leaving the window hides it";

    rest(L"okbtn");
    ASSERT_TRUE(tipShown());
    const POINT pt = centreOf(L"okbtn");
    SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    EXPECT_FALSE(tipShown()) << "pressing the control hides it";
    // Ends the press begun above, so the window is not left with a button held down.
    SendMessageW(hWnd, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
}

TEST_F(WindowKitWindow, CloseButtonCloses) {
    click(L"closebtn");
    // The window may close only after the click has returned, so messages are pumped for up to two
    // seconds.
    EXPECT_TRUE(test::pumpUntil([&] { return finished; }, 2000));
}

TEST_F(WindowKitWindow, EscapeIsConsumedByPreTranslationAndCloses) {
    MSG msg{};
    msg.hwnd = window.GetHWND();
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_ESCAPE;
    // True means the key was used up and the message loop should not dispatch it. Nothing is
    // dispatched here, so the closing below comes from this call alone.
    EXPECT_TRUE(CPaintManagerUI::TranslateMessage(&msg));
    msg.wParam = VK_RETURN;
    EXPECT_FALSE(CPaintManagerUI::TranslateMessage(&msg));
    EXPECT_TRUE(test::pumpUntil([&] { return finished; }, 2000));
    EXPECT_TRUE(window.notes.empty());
}

TEST_F(WindowKitWindow, RendersColoursAndChineseGlyphs) {
    HWND hWnd = window.GetHWND();
    HDC screen = GetDC(hWnd);
    HDC mem = CreateCompatibleDC(screen);
    // Made from the window's DC, because a bitmap compatible with a fresh memory DC would be
    // monochrome.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 300, 200);
    HGDIOBJ old = SelectObject(mem, bitmap);
    ASSERT_TRUE(PrintWindow(hWnd, mem, 0));

    // Background, the button colour and white text inside the label.
    EXPECT_EQ(RGB(0x2B, 0x3A, 0x4F), GetPixel(mem, 5, 150));
    const POINT ok = centreOf(L"okbtn");
    // The button is 90 wide, so 40 left of its centre is 5 pixels inside its edge, away from the
    // caption in the middle.
    EXPECT_EQ(RGB(0x00, 0x78, 0xD7), GetPixel(mem, ok.x - 40, ok.y));
    const RECT title = window.GetPaintManager().FindControl(L"title")->GetPos();
    int white = 0;
    std::set<COLORREF> colours;
    for (int y = title.top; y < title.bottom; ++y) {
        for (int x = title.left; x < title.right; ++x) {
            const COLORREF c = GetPixel(mem, x, y);
            colours.insert(c);
            white += c == RGB(255, 255, 255) ? 1 : 0;
        }
    }
    EXPECT_GT(white, 30);
    EXPECT_GT(colours.size(), 3u);  // anti-aliased glyph edges, not a filled box

    // The skin font has real glyphs for the Chinese text.
    SelectObject(mem, window.GetPaintManager().GetFont(0));
    WORD glyphs[6] = {};
    // With this flag a character the font lacks comes back as 0xFFFF instead of the font's default
    // glyph.
    ASSERT_EQ(6u, GetGlyphIndicesW(mem, kChinese, 6, glyphs, GGI_MARK_NONEXISTING_GLYPHS));
    for (WORD g : glyphs)
        EXPECT_NE(0xFFFF, g);

    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
    ReleaseDC(hWnd, screen);
}

// The window's pixels in its client rectangle: as the screen shows them after
// its own paints, or as it prints itself straight into a bitmap.
std::vector<DWORD> pixelsOf(HWND hWnd, bool fromScreen) {
    RECT client{};
    GetClientRect(hWnd, &client);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = client.right;
    // A negative height stores the top row first, so pixel x,y is at y * width + x. At 32 bits a
    // pixel the rows need no padding, which lets the whole picture be copied in one piece.
    info.bmiHeader.biHeight = -client.bottom;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(mem, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bitmap);
    if (fromScreen) {
        POINT origin{0, 0};
        ClientToScreen(hWnd, &origin);
        HDC desktop = GetDC(nullptr);
        // Copies whatever the desktop shows at that place, so the window has to be visible and
        // uncovered.
        BitBlt(mem, 0, 0, client.right, client.bottom, desktop, origin.x, origin.y, SRCCOPY);
        ReleaseDC(nullptr, desktop);
    } else {
        PrintWindow(hWnd, mem, PW_CLIENTONLY);
    }
    // GDI may still hold drawing calls in its batch; they must be carried out before the bitmap's
    // memory is read directly.
    GdiFlush();
    // The copy has to be made before the bitmap is deleted, as its pixel memory goes with it.
    std::vector<DWORD> pixels(static_cast<const DWORD*>(bits),
                              static_cast<const DWORD*>(bits) + static_cast<size_t>(client.right) * client.bottom);
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
    // The top byte carries no colour in this format and may differ between the two ways of
    // capture, so it is cleared before any comparison.
    for (DWORD& p : pixels)
        p &= 0x00FFFFFF;
    return pixels;
}

// Pixels inside rc that differ between two pictures of the given width.
int differing(const std::vector<DWORD>& a, const std::vector<DWORD>& b, int width, const RECT& rc) {
    // Both pictures must be of the given width and contain rc entirely, as the indexes are not
    // checked.
    int count = 0;
    for (int y = rc.top; y < rc.bottom; ++y) {
        for (int x = rc.left; x < rc.right; ++x)
            count += a[static_cast<size_t>(y) * width + x] != b[static_cast<size_t>(y) * width + x] ? 1 : 0;
    }
    return count;
}

// What a paint puts on the screen, whole or in part, is the picture the window
// prints of itself (compared clear of the rounded corners and the native edit).
TEST_F(WindowKitWindow, PaintsOnTheScreenWhatItPrints) {
    HWND hWnd = window.GetHWND();
    // Stays 4 pixels clear of the left, top and right edges, for the corners, and ends at 160,
    // above the edit that starts at 165.
    const RECT compared{4, 4, 296, 160};
    RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // The paint is done when the call above returns, but the desktop may take a moment to show it.
    test::pumpFor(200);
    const std::vector<DWORD> printed = pixelsOf(hWnd, false);
    EXPECT_EQ(0, differing(pixelsOf(hWnd, true), printed, 300, compared)) << "whole window";

    // A part across the title's text and the buttons below it, spoilt on the
    // screen first, then painted alone.
    const RECT part{37, 61, 211, 107};
    HDC dc = GetDC(hWnd);
    // Drawing through a DC from GetDC does not invalidate the window, so the black stays until the
    // window is asked to paint. The part runs from 61 to 107, through the title's row and the
    // buttons' row.
    FillRect(dc, &part, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(hWnd, dc);
    test::pumpFor(200);
    // Without this check the last comparison could pass although nothing had been spoilt or
    // repainted.
    ASSERT_GT(differing(pixelsOf(hWnd, true), printed, 300, compared), 0) << "the screen was not spoilt";
    RedrawWindow(hWnd, &part, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    test::pumpFor(200);
    EXPECT_EQ(0, differing(pixelsOf(hWnd, true), printed, 300, compared)) << "part";
}

TEST_F(WindowKitWindow, ChildEventsBubbleAndLeavingForAChildIsALeave) {
    auto* rec = static_cast<RecorderUI*>(window.GetPaintManager().FindControl(L"rec"));
    ASSERT_NE(nullptr, rec);
    const RECT rc = rec->GetPos();
    const RECT inner = window.GetPaintManager().FindControl(L"inner")->GetPos();
    const int y = (rc.top + rc.bottom) / 2;
    // The label spans 50 to 100 across, so this is x 110, past its right edge but still in the
    // container; the child's point is x 60.
    const int freeX = inner.right + 10;   // the recorder itself
    const int childX = inner.left + 10;   // its label child
    const int outsideY = rc.bottom + 20;  // below it
    SendMessageW(window.GetHWND(), WM_MOUSEMOVE, 0, MAKELPARAM(freeX, y));
    SendMessageW(window.GetHWND(), WM_MOUSEMOVE, 0, MAKELPARAM(childX, y));
    SendMessageW(window.GetHWND(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(childX, y));
    SendMessageW(window.GetHWND(), WM_MOUSEMOVE, 0, MAKELPARAM(childX, outsideY));
    const std::vector<std::pair<int, bool>> expected{
        {UIEVENT_MOUSEENTER, true},   {UIEVENT_MOUSEMOVE, true},
        {UIEVENT_MOUSELEAVE, true},   // towards the child, still inside
        {UIEVENT_MOUSEMOVE, true},    // the label's move bubbles up
        {UIEVENT_RBUTTONDOWN, true},  // so does its right button
        {UIEVENT_MOUSELEAVE, false},  // leaving the child and us
    };
    EXPECT_EQ(expected, rec->events);
}

// An empty edit shows what the layout paints there (a hint beneath, say)
// until it is clicked; its native edit takes the layout's colours, goes
// when it loses the focus empty and stays while it holds text.
TEST_F(WindowKitWindow, AnEmptyEditComesUpWhenClickedInTheLayoutsColours) {
    auto* edit = static_cast<CEditUI*>(window.GetPaintManager().FindControl(L"edit"));
    ASSERT_NE(nullptr, edit);
    // The native window exists from the start and is merely hidden, so its handle can be taken
    // before the click.
    const HWND native = edit->GetNativeWindow();
    ASSERT_NE(nullptr, native);
    EXPECT_FALSE(IsWindowVisible(native));

    click(L"edit");
    EXPECT_TRUE(IsWindowVisible(native));
    EXPECT_EQ(native, GetFocus());
    HDC dc = GetDC(native);
    // The parent answers this message by setting the colours in the given DC and returning the
    // brush for the background. Both are checked, since the brush fills the area around the text.
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageW(window.GetHWND(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(native)));
    EXPECT_EQ(RGB(0x10, 0x20, 0x30), GetBkColor(dc));
    EXPECT_EQ(RGB(0xFF, 0xFF, 0xFF), GetTextColor(dc));
    LOGBRUSH fill{};
    ASSERT_NE(0, GetObjectW(brush, sizeof(fill), &fill));
    EXPECT_EQ(RGB(0x10, 0x20, 0x30), fill.lbColor);
    ReleaseDC(native, dc);

    // Taking the focus away hides the edit because it is still empty. Setting text then brings it
    // up again without a click or the focus.
    SetFocus(window.GetHWND());
    EXPECT_FALSE(IsWindowVisible(native));
    edit->SetText(L"abc");
    EXPECT_TRUE(IsWindowVisible(native));
    EXPECT_EQ(L"abc", edit->GetText());
}
