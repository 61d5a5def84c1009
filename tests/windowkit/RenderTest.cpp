#include "windowkit/UIAttr.h"
#include "windowkit/UIManager.h"
#include "windowkit/UIRender.h"
#include "windowkit/UIResource.h"

#include "tests/support/TestSupport.h"

#include <objidl.h>
#include <gdiplus.h>
#include <gtest/gtest.h>

#include <vector>

using namespace windowkit;

namespace {

// A 32-bit top-down bitmap selected into a memory DC, readable pixel by pixel.
struct Canvas {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    DWORD* pixels = nullptr;
    int width, height;

    Canvas(int cx, int cy, DWORD fill) : width(cx), height(cy) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = cx;
        info.bmiHeader.biHeight = -cy;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        pixels = static_cast<DWORD*>(bits);
        old = SelectObject(dc, bitmap);
        for (int i = 0; i < cx * cy; ++i)
            pixels[i] = fill;
    }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    DWORD at(int x, int y) const { return pixels[y * width + x] & 0xFFFFFF; }
};

// A picture in which every pixel differs from its neighbours, so a sample
// taken one pixel off shows.
bool writeCheckerPicture(const std::wstring& path, int cx, int cy) {
    Gdiplus::Bitmap picture(cx, cy, PixelFormat32bppARGB);
    for (int y = 0; y < cy; ++y) {
        for (int x = 0; x < cx; ++x)
            picture.SetPixel(x, y, Gdiplus::Color(255, static_cast<BYTE>(x * 19), static_cast<BYTE>(y * 23),
                                                  static_cast<BYTE>((x + y) % 2 ? 200 : 40)));
    }
    const CLSID png = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
    return picture.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
}

}  // namespace

// A picture drawn at its own size puts exactly its pixels on the window,
// whether the kit keeps it as palette indices (up to 256 colours) or as
// ARGB (more).
TEST(Render, APictureAtItsOwnSizeKeepsItsPixels) {
    CPaintManagerUI manager;  // starts GDI+
    const std::wstring dir = test::makeTempDir(L"wkpixels");
    const struct {
        const wchar_t* file;
        int cx, cy;  // 13 x 11: 143 colours; 48 x 22: 1056
    } pictures[] = {{L"few.png", 13, 11}, {L"many.png", 48, 22}};
    CResourceManager::SetResourcePath(dir);
    for (const auto& p : pictures) {
        ASSERT_TRUE(writeCheckerPicture(dir + L"\\" + p.file, p.cx, p.cy));
        TImageInfo info;
        ASSERT_TRUE(UIAttr::parseImage(std::wstring(L"file='") + p.file + L"'", info));
        Canvas canvas(60, 40, 0x123456);
        ASSERT_TRUE(CRenderEngine::DrawImage(canvas.dc, &manager, RECT{5, 7, 5 + p.cx, 7 + p.cy}, info)) << p.file;
        int wrong = 0;
        for (int y = 0; y < p.cy; ++y) {
            for (int x = 0; x < p.cx; ++x) {
                const DWORD expected = RGB((x + y) % 2 ? 200 : 40, y * 23, x * 19);  // blue, green, red in memory
                wrong += canvas.at(5 + x, 7 + y) != (expected & 0xFFFFFF);
            }
        }
        EXPECT_EQ(0, wrong) << p.file;
    }
    CResourceManager::SetResourcePath(L"");
    test::removeTree(dir);
}

// Repainting a spot of a window must give the same pixels as painting the
// whole window: pictures are cut to the clip box before they are scaled,
// and the cut must sample the same source pixels, for plain and nine-grid
// pictures, scaled up and down.
TEST(Render, APictureDrawnIntoAClipMatchesTheWholeDrawing) {
    CPaintManagerUI manager;  // starts GDI+
    const std::wstring dir = test::makeTempDir(L"wkrender");
    ASSERT_TRUE(writeCheckerPicture(dir + L"\\bg.png", 13, 11));
    CResourceManager::SetResourcePath(dir);

    const struct {
        const wchar_t* image;
        RECT control;
    } cases[] = {
        {L"file='bg.png'", {0, 0, 300, 200}},
        {L"file='bg.png' corner='3,2,4,3'", {0, 0, 300, 200}},
        {L"file='bg.png' source='2,1,12,10' corner='2,2,2,2'", {5, 7, 290, 181}},
        {L"file='bg.png'", {10, 10, 17, 15}},  // scaled down
    };
    const RECT clips[] = {{101, 57, 143, 99}, {0, 0, 7, 5}, {3, 150, 298, 153}, {12, 11, 15, 14}};
    for (const auto& c : cases) {
        TImageInfo info;
        ASSERT_TRUE(UIAttr::parseImage(c.image, info)) << c.image;
        Canvas whole(300, 200, 0x123456);
        ASSERT_TRUE(CRenderEngine::DrawImage(whole.dc, &manager, c.control, info)) << c.image;
        for (const RECT& clip : clips) {
            Canvas part(300, 200, 0x123456);
            IntersectClipRect(part.dc, clip.left, clip.top, clip.right, clip.bottom);
            CRenderEngine::DrawImage(part.dc, &manager, c.control, info);
            int wrong = 0;
            for (int y = 0; y < 200; ++y) {
                for (int x = 0; x < 300; ++x) {
                    const bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                    if (part.at(x, y) != (inside ? whole.at(x, y) : 0x123456))
                        ++wrong;
                }
            }
            EXPECT_EQ(0, wrong) << c.image << " clip " << clip.left << "," << clip.top;
        }
    }
    CResourceManager::SetResourcePath(L"");
    test::removeTree(dir);
}

// A nine-grid picture without transparent pixels covers every pixel of its
// control: no row or column where a corner meets a stretched edge is left
// to the background, wherever on the window and at whatever scale it sits
// (a button's picture was once drawn with a dark line after its corners).
TEST(Render, ANineGridPictureCoversItsWholeControl) {
    CPaintManagerUI manager;  // starts GDI+
    const std::wstring dir = test::makeTempDir(L"wkninegrid");
    ASSERT_TRUE(writeCheckerPicture(dir + L"\\button.png", 48, 22));
    CResourceManager::SetResourcePath(dir);

    const RECT controls[] = {{581, 598, 731, 632}, {770, 81, 940, 105}, {3, 5, 50, 31}, {200, 400, 290, 650}};
    for (const wchar_t* image : {L"file='button.png' corner='4,4,4,4'", L"file='button.png' corner='5,3,2,6'"}) {
        TImageInfo info;
        ASSERT_TRUE(UIAttr::parseImage(image, info)) << image;
        for (const RECT& rc : controls) {
            Canvas canvas(1000, 654, 0x123456);
            ASSERT_TRUE(CRenderEngine::DrawImage(canvas.dc, &manager, rc, info)) << image;
            int uncovered = 0;
            for (int y = rc.top; y < rc.bottom; ++y) {
                for (int x = rc.left; x < rc.right; ++x)
                    uncovered += canvas.at(x, y) == 0x123456;
            }
            EXPECT_EQ(0, uncovered) << image << " at " << rc.left << "," << rc.top;
        }
    }
    CResourceManager::SetResourcePath(L"");
    test::removeTree(dir);
}
