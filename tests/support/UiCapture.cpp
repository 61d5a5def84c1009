/*
 * Lets UI tests record messages sent to a window and examine what a window looks like.
 * captureBitmap() takes the picture for both capture(), which turns it into a pixel array, and
 * savePng(), which writes it to a file. coloursIn() and pixelsOf() then examine a rectangle of
 * that array and need the width that capture() reported.
 */
#include "tests/support/UiCapture.h"

#include "tests/support/TestSupport.h"

#include <objidl.h>
#include <gdiplus.h>

#include <set>

namespace uitest {

MessageRecorder::MessageRecorder() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &MessageRecorder::proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"zp_ui_test_recorder";
    RegisterClassW(&wc);
    m_hWnd = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    // The window keeps a plain pointer to this object, so the recorder must stay at the same
    // address while the window exists. Messages sent during creation arrive before the pointer is
    // set and aren't recorded.
    SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

MessageRecorder::~MessageRecorder() {
    DestroyWindow(m_hWnd);
}

LRESULT CALLBACK MessageRecorder::proc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<MessageRecorder*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    // System messages below WM_USER are passed on without being recorded.
    if (self && uMsg >= WM_USER)
        self->posted.push_back(Posted{uMsg, wParam, lParam});
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

namespace {

// The size is that of the whole window, frame included. With fromScreen the pixels come from the
// desktop, along with anything covering the window; otherwise the window is asked to draw itself.
// The caller must delete the bitmap.
HBITMAP captureBitmap(HWND hWnd, int& width, int& height, bool fromScreen) {
    RECT rc{};
    GetWindowRect(hWnd, &rc);
    width = rc.right - rc.left;
    height = rc.bottom - rc.top;
    HDC screen = GetDC(hWnd);
    HDC mem = CreateCompatibleDC(screen);
    // Made from the window's DC, because a new memory DC holds a monochrome bitmap and would yield
    // a monochrome one.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(mem, bitmap);
    if (fromScreen) {
        HDC desktop = GetDC(nullptr);
        BitBlt(mem, 0, 0, width, height, desktop, rc.left, rc.top, SRCCOPY);
        ReleaseDC(nullptr, desktop);
    } else {
        PrintWindow(hWnd, mem, 0);
    }
    // The bitmap has to be out of the DC before GetDIBits or GDI+ may use it.
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(hWnd, screen);
    return bitmap;
}

bool pngEncoder(CLSID& clsid) {
    UINT count = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    // Sized in bytes as reported, not by count, because the strings that the codec entries point
    // to lie in the same buffer.
    std::vector<BYTE> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (size == 0 || Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok)
        return false;
    for (UINT i = 0; i < count; ++i) {
        if (wcscmp(codecs[i].MimeType, L"image/png") == 0) {
            clsid = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<DWORD> capture(HWND hWnd, int& width, int& height, bool fromScreen) {
    HBITMAP bitmap = captureBitmap(hWnd, width, height, fromScreen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height asks for rows from the top down, so pixel (x, y) is at y * width + x.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<DWORD> pixels(static_cast<size_t>(width) * height);
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    DeleteObject(bitmap);
    // Clears the unused top byte so that equal colours compare equal. Values are 0x00RRGGBB, with
    // red as 0x00FF0000, the reverse of COLORREF's byte order.
    for (DWORD& p : pixels)
        p &= 0x00FFFFFF;
    return pixels;
}

bool savePng(HWND hWnd, const std::wstring& path, bool fromScreen) {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    int width = 0, height = 0;
    HBITMAP bitmap = captureBitmap(hWnd, width, height, fromScreen);
    bool ok = false;
    {
        Gdiplus::Bitmap image(bitmap, nullptr);
        CLSID clsid{};
        ok = pngEncoder(clsid) && image.Save(path.c_str(), &clsid, nullptr) == Gdiplus::Ok;
    }
    DeleteObject(bitmap);
    return ok;
}

bool fontHasGlyphs(HFONT font, const std::wstring& text) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    std::vector<WORD> glyphs(text.size());
    // With this flag a character the font lacks comes back as 0xFFFF instead of the font's default
    // glyph.
    const DWORD done = GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                                        GGI_MARK_NONEXISTING_GLYPHS);
    SelectObject(dc, old);
    DeleteDC(dc);
    if (done != text.size())
        return false;
    for (WORD g : glyphs) {
        if (g == 0xFFFF)
            return false;
    }
    return true;
}

// The right and bottom edges are excluded. The rectangle isn't clipped, so it must lie inside the
// captured picture.
size_t coloursIn(const std::vector<DWORD>& pixels, int width, const RECT& rc) {
    std::set<DWORD> colours;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            colours.insert(pixels[static_cast<size_t>(y) * width + x]);
    return colours.size();
}

// colour must be in capture()'s 0x00RRGGBB form; the rectangle follows the same rules as in
// coloursIn().
size_t pixelsOf(const std::vector<DWORD>& pixels, int width, const RECT& rc, DWORD colour) {
    size_t n = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            n += pixels[static_cast<size_t>(y) * width + x] == colour;
    return n;
}

std::wstring screenshotDir() {
    const std::wstring dir = test::binDir() + L"..\\screenshots";
    // Fails harmlessly when the folder already exists, so the result isn't checked.
    CreateDirectoryW(dir.c_str(), nullptr);
    return dir + L"\\";
}

}  // namespace uitest
