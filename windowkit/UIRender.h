#pragma once

#include <windows.h>

#include <string>

namespace windowkit {

class CPaintManagerUI;
struct TImageInfo;

// Drawing helpers shared by the controls: GDI for text and opaque fills,
// GDI+ for pictures and translucent colours. Colours are 0xAARRGGBB.
class CRenderEngine {
public:
    static COLORREF toColorRef(DWORD argb);
    static void DrawColor(HDC hDC, const RECT& rc, DWORD argb);
    static void DrawRect(HDC hDC, const RECT& rc, int size, DWORD argb);
    // Draws the picture into rcControl (or its dest rectangle inside it),
    // with nine-grid corners and the mask colour transparent.
    static bool DrawImage(HDC hDC, CPaintManagerUI* manager, const RECT& rcControl, const TImageInfo& image);
    // Text colours with alpha 0 draw opaque, as GDI does.
    static void DrawText(HDC hDC, CPaintManagerUI* manager, const RECT& rc, const std::wstring& text, DWORD argb,
                         int font, UINT style);
    static void DrawHtmlText(HDC hDC, CPaintManagerUI* manager, const RECT& rc, const std::wstring& text, DWORD argb,
                             int font, UINT style);
};

}  // namespace windowkit
