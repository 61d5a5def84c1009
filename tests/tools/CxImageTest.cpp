/*
 * Checks loading, drawing and saving of pictures with CxImage. Drawing is judged by single pixels
 * read back from a memory bitmap, on a 48x40 PNG fixture. Saving is judged by the first bytes of
 * the icon file and by loading it again.
 */
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include "tools/cximage/CxImage.h"

namespace {

std::wstring fixture() {
    return ZP_FIXTURE_DIR L"images/icon48x40.png";
}

// The colour at (x, y) after drawing the picture 1:1 onto a white bitmap.
COLORREF drawnPixel(CxImage& image, int x, int y) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen DC, since a fresh memory DC holds a monochrome bitmap and would give a
    // monochrome one.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 48, 40);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all = {0, 0, 48, 40};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    image.Stretch(dc, all);
    COLORREF c = GetPixel(dc, x, y);
    // A bitmap cannot be deleted while it is selected into a DC.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return c;
}

TEST(CxImage, LoadsAPngAndDrawsItWithItsTransparency) {
    CxImage image;
    ASSERT_TRUE(image.Load(fixture().c_str(), CXIMAGE_FORMAT_UNKNOWN));
    EXPECT_EQ(48u, image.GetWidth());
    EXPECT_EQ(40u, image.GetHeight());
    EXPECT_EQ(RGB(0xEE, 0x22, 0x11), drawnPixel(image, 20, 20));
    // 0xCC alpha over white: a blend, neither the colour nor white.
    COLORREF blended = drawnPixel(image, 2, 2);
    // 0xCC is 80 percent, so red lands near 0.8 * 51 + 0.2 * 255 = 92; the test leaves room for
    // rounding.
    EXPECT_NE(RGB(0x33, 0x66, 0x99), blended);
    EXPECT_NE(RGB(0xFF, 0xFF, 0xFF), blended);
}

TEST(CxImage, MissingOrBrokenFilesDoNotLoad) {
    std::wstring dir = test::makeTempDir(L"cximage");
    ASSERT_TRUE(test::writeFile(dir + L"\\junk.png", "not a picture at all"));
    CxImage image;
    EXPECT_FALSE(image.Load((dir + L"\\missing.png").c_str(), CXIMAGE_FORMAT_PNG));
    EXPECT_FALSE(image.Load((dir + L"\\junk.png").c_str(), CXIMAGE_FORMAT_PNG));
    // The same object went through both failed loads and must hold no picture, so saving it fails
    // as well.
    EXPECT_FALSE(image.IsValid());
    EXPECT_FALSE(image.Save((dir + L"\\out.ico").c_str(), CXIMAGE_FORMAT_ICO));
    test::removeTree(dir);
}

TEST(CxImage, SavesAnIconThatWindowsLoads) {
    std::wstring dir = test::makeTempDir(L"cximage");
    std::wstring ico = dir + L"\\out.ico";
    CxImage image;
    ASSERT_TRUE(image.Load(fixture().c_str(), CXIMAGE_FORMAT_PNG));
    ASSERT_TRUE(image.Save(ico.c_str(), CXIMAGE_FORMAT_ICO));

    std::string bytes = test::readFile(ico);
    // The icon header takes 6 bytes and its one directory entry 16, so the image starts at byte
    // 22.
    ASSERT_GT(bytes.size(), 22u);
    // The length is given because the text starts with a zero byte.
    EXPECT_EQ(std::string("\0\0\1\0\1\0", 6), bytes.substr(0, 6));
    EXPECT_EQ('\x89', bytes[22]) << "the image is stored as PNG";

    CxImage reloaded;
    ASSERT_TRUE(reloaded.Load(ico.c_str(), CXIMAGE_FORMAT_UNKNOWN));
    EXPECT_EQ(48u, reloaded.GetWidth());
    EXPECT_EQ(40u, reloaded.GetHeight());
    test::removeTree(dir);
}

}  // namespace
