#pragma once

#include <windows.h>

// A picture loaded from a file, drawn onto device contexts and saved in other
// formats; the small image library the assistant ships as "cximagecrt.dll".
enum CxImageFormat {
    CXIMAGE_FORMAT_UNKNOWN = 0,  // on load: detect from the content
    CXIMAGE_FORMAT_BMP = 1,
    CXIMAGE_FORMAT_GIF = 2,
    CXIMAGE_FORMAT_JPG = 3,
    CXIMAGE_FORMAT_PNG = 4,
    CXIMAGE_FORMAT_ICO = 5,
};

namespace Gdiplus {
class Bitmap;
}

class CxImage {
public:
    explicit CxImage(unsigned type = CXIMAGE_FORMAT_UNKNOWN);
    ~CxImage();
    CxImage(const CxImage&) = delete;
    CxImage& operator=(const CxImage&) = delete;

    bool Load(const wchar_t* path, unsigned type);
    // Writes BMP, GIF, JPG or PNG, or an icon holding the picture as PNG (at
    // most 256 pixels a side).
    bool Save(const wchar_t* path, unsigned type);
    bool IsValid() const { return bitmap_ != nullptr; }
    unsigned GetWidth() const;
    unsigned GetHeight() const;
    // Draws the whole picture scaled into rect, blending its transparency.
    long Stretch(HDC dc, const RECT& rect, DWORD rop = SRCCOPY);
    void DestroyFrames() {}
    bool Destroy();

private:
    Gdiplus::Bitmap* bitmap_ = nullptr;
};
