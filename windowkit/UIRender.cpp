/*
 * Paints fills, borders, pictures and text for the controls onto a device context. Pictures are
 * cut into one or nine pieces, scaled into a scratch buffer and blended by GDI+, which also draws
 * translucent fills; the rest is plain GDI. Marked-up text is first split into runs of one style,
 * then measured and broken into lines, and only then drawn, since its vertical position depends on
 * the number of lines. The text methods save the device context and restore it on the way out,
 * while the opaque fills leave their background colour set in it. The text methods need a manager,
 * whereas the picture method returns false without one.
 */
#include "windowkit/UIRender.h"

#include "windowkit/UIAttr.h"
#include "windowkit/UIManager.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <vector>

namespace windowkit {

namespace {

// A stretch of text in a single style, or a line break when newline is set, in which case the
// other fields are not used.
struct HtmlRun {
    std::wstring text;
    bool bold = false;
    bool underline = false;
    DWORD color = 0;
    bool newline = false;
};

// Splits "{b}bold{/b} {c #FFFF0000}red{/c} {u}under{/u} {a}link{/a} {n}"
// (or with <>) into runs.
std::vector<HtmlRun> parseHtml(const std::wstring& text, DWORD baseColor, DWORD linkColor) {
    std::vector<HtmlRun> runs;
    // Bold and underline are depths rather than flags, so in "{b}{b}x{/b}y{/b}" the y is still
    // bold. Colours form a stack whose bottom entry, the base colour, is not popped.
    int bold = 0;
    int underline = 0;
    std::vector<DWORD> colors{baseColor};
    std::wstring pending;
    // Emits the collected text in the style in force so far. Each tag therefore calls it before
    // changing the style; otherwise the text ahead of the tag would take on the new look.
    auto flush = [&]() {
        if (pending.empty())
            return;
        HtmlRun run;
        run.text = pending;
        run.bold = bold > 0;
        run.underline = underline > 0;
        run.color = colors.back();
        runs.push_back(run);
        pending.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        const wchar_t close = c == L'{' ? L'}' : (c == L'<' ? L'>' : 0);
        const size_t end = close ? text.find(close, i + 1) : std::wstring::npos;
        // An ordinary character, or an opening bracket with no closing partner, is kept as text.
        if (end == std::wstring::npos) {
            pending += c;
            continue;
        }
        const std::wstring tag = text.substr(i + 1, end - i - 1);
        bool known = true;
        if (tag == L"b") { flush(); ++bold; }
        else if (tag == L"/b") { flush(); bold = std::max(0, bold - 1); }
        else if (tag == L"u") { flush(); ++underline; }
        else if (tag == L"/u") { flush(); underline = std::max(0, underline - 1); }
        else if (tag == L"a" || tag.compare(0, 2, L"a ") == 0) { flush(); ++underline; colors.push_back(linkColor); }
        else if (tag == L"/a") { flush(); underline = std::max(0, underline - 1); if (colors.size() > 1) colors.pop_back(); }
        else if (tag.compare(0, 2, L"c ") == 0) {
            DWORD color = 0;
            // A colour that does not parse makes the tag unknown. Only its opening bracket is then
            // added as text, and the scan goes on with the next character, so the whole tag shows
            // up literally.
            known = UIAttr::parseColor(tag.substr(2), color);
            if (known) { flush(); colors.push_back(color); }
        }
        else if (tag == L"/c") { flush(); if (colors.size() > 1) colors.pop_back(); }
        else if (tag == L"n") { flush(); HtmlRun br; br.newline = true; runs.push_back(br); }
        else known = false;
        if (known)
            i = end;
        else
            pending += c;
    }
    flush();
    return runs;
}

// Part of a run placed on a line, with x counted from the start of that line. It points into the
// vector of runs, which must outlive it and must not grow meanwhile.
struct Piece {
    const HtmlRun* run;
    std::wstring text;
    int x;
    int width;
};

}  // namespace

// Drops the alpha and reverses the byte order, since COLORREF keeps red in the lowest byte:
// 0xFF102030 becomes 0x00302010.
COLORREF CRenderEngine::toColorRef(DWORD argb) {
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

void CRenderEngine::DrawColor(HDC hDC, const RECT& rc, DWORD argb) {
    const BYTE alpha = static_cast<BYTE>(argb >> 24);
    if (alpha == 0)
        return;
    if (alpha == 0xFF) {
        SetBkColor(hDC, toColorRef(argb));
        // An opaque text call with no text fills the rectangle with the background colour, so no
        // brush has to be created and freed.
        ExtTextOutW(hDC, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
        return;
    }
    Gdiplus::Graphics graphics(hDC);
    Gdiplus::SolidBrush brush{Gdiplus::Color(argb)};
    graphics.FillRectangle(&brush, static_cast<INT>(rc.left), static_cast<INT>(rc.top),
                           static_cast<INT>(rc.right - rc.left), static_cast<INT>(rc.bottom - rc.top));
}

// The border lies inside rc: for a rectangle of 100 x 50 at the origin and size 2, the bottom side
// covers rows 48 and 49. The alpha of the colour is ignored, and the sides may overlap at the
// corners because the fill is opaque.
void CRenderEngine::DrawRect(HDC hDC, const RECT& rc, int size, DWORD argb) {
    const COLORREF color = toColorRef(argb);
    const RECT sides[4] = {{rc.left, rc.top, rc.right, rc.top + size},
                           {rc.left, rc.bottom - size, rc.right, rc.bottom},
                           {rc.left, rc.top, rc.left + size, rc.bottom},
                           {rc.right - size, rc.top, rc.right, rc.bottom}};
    SetBkColor(hDC, color);
    for (const RECT& side : sides)
        ExtTextOutW(hDC, 0, 0, ETO_OPAQUE, &side, nullptr, 0, nullptr);
}

bool CRenderEngine::DrawImage(HDC hDC, CPaintManagerUI* manager, const RECT& rcControl, const TImageInfo& image) {
    const TPicture* picture = manager ? manager->GetImage(image.file) : nullptr;
    if (!picture)
        return false;
    const int imageWidth = static_cast<int>(picture->width);
    const int imageHeight = static_cast<int>(picture->height);
    RECT src = image.hasSource ? image.source : RECT{0, 0, imageWidth, imageHeight};
    // The source is cut to the picture's bounds so that the sampling below cannot read outside it.
    // If nothing remains, the call returns false further down.
    src.left = std::max<long>(src.left, 0);
    src.top = std::max<long>(src.top, 0);
    src.right = std::min<long>(src.right, imageWidth);
    src.bottom = std::min<long>(src.bottom, imageHeight);
    RECT dst = rcControl;
    if (image.hasDest) {
        // The dest rectangle is relative to the control's top left corner, not to the window.
        dst = RECT{rcControl.left + image.dest.left, rcControl.top + image.dest.top, rcControl.left + image.dest.right,
                   rcControl.top + image.dest.bottom};
    }
    if (src.right <= src.left || src.bottom <= src.top || dst.right <= dst.left || dst.bottom <= dst.top)
        return false;

    Gdiplus::Graphics graphics(hDC);
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    Gdiplus::ImageAttributes attributes;
    // Equal lower and upper bounds make just this one colour transparent. Opaque alpha is forced
    // in, so the mask matches opaque pixels whether or not it was given with an alpha.
    if (image.hasMask)
        attributes.SetColorKey(Gdiplus::Color(image.mask | 0xFF000000), Gdiplus::Color(image.mask | 0xFF000000));

    // Each piece is scaled here, nearest neighbour at pixel centres, into a
    // picture of the destination pixels inside the clip box, which GDI+ only
    // blends. Its own scaling would scale the whole piece before the clip
    // applies, and under Wine it samples the first row or column of a
    // stretched piece a hair outside the piece and leaves it undrawn: a thin
    // line of the background at the corners of nine-grid pictures. Here each
    // destination pixel samples the same source pixel however it is clipped.
    RECT clipBox{};
    // If the clip box cannot be had, pieces are drawn in full. An empty clip box intersects with
    // nothing, so no piece is drawn.
    const bool clipped = GetClipBox(hDC, &clipBox) != ERROR;
    // Painting happens on the window thread only. The scratch stays for the
    // small repaints of animations; a window-sized one goes after its paint.
    static std::vector<Gdiplus::ARGB> scaled;
    const size_t kKeptScratch = 64 * 1024;  // pixels
    std::vector<int> columns;
    // Scales one source rectangle onto one destination rectangle and blends it. Rectangles without
    // area are skipped, which the nine-grid loop relies on when its corners leave no room for a
    // middle.
    auto piece = [&](int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh) {
        if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
            return;
        RECT part{dx, dy, dx + dw, dy + dh};
        if (clipped && !IntersectRect(&part, &part, &clipBox))
            return;
        const int pw = part.right - part.left;
        const int ph = part.bottom - part.top;
        // The source pixel under the centre of destination pixel i of a
        // length d scaled from s.
        auto under = [](int i, int d, int s) { return static_cast<int>((2LL * i + 1) * s / (2LL * d)); };
        columns.resize(pw);
        // The columns are worked out once, as they are the same for each row. Scaling 2 source
        // pixels to 4 gives 0, 0, 1, 1, and the result stays below the source length. Subtracting
        // dx counts from the piece's own edge: if the piece starts at 4 and the clip box at 10,
        // the first index is 6, the same as without clipping.
        for (int x = 0; x < pw; ++x)
            columns[x] = sx + under(part.left + x - dx, dw, sw);
        scaled.resize(static_cast<size_t>(pw) * ph);
        for (int y = 0; y < ph; ++y) {
            const UINT row = static_cast<UINT>(sy + under(part.top + y - dy, dh, sh));
            Gdiplus::ARGB* out = &scaled[static_cast<size_t>(y) * pw];
            for (int x = 0; x < pw; ++x)
                out[x] = picture->at(static_cast<UINT>(columns[x]), row);
        }
        // The bitmap uses the scratch memory directly instead of copying it, so the buffer must
        // not be resized until the drawing call below is done. The bitmap is gone before the next
        // piece reuses the buffer.
        Gdiplus::Bitmap cut(pw, ph, pw * static_cast<INT>(sizeof(Gdiplus::ARGB)), PixelFormat32bppARGB,
                            reinterpret_cast<BYTE*>(scaled.data()));
        graphics.DrawImage(&cut, Gdiplus::Rect(part.left, part.top, pw, ph), 0, 0, pw, ph, Gdiplus::UnitPixel,
                           &attributes);
    };
    const RECT& c = image.corner;
    const int sw = src.right - src.left;
    const int sh = src.bottom - src.top;
    const int dw = dst.right - dst.left;
    const int dh = dst.bottom - dst.top;
    if (c.left == 0 && c.top == 0 && c.right == 0 && c.bottom == 0) {
        piece(dst.left, dst.top, dw, dh, src.left, src.top, sw, sh);
    } else {
        // Nine-grid: corners keep their size, edges stretch along, the middle
        // stretches both ways.
        const int xs[4] = {src.left, src.left + c.left, src.right - c.right, src.right};
        const int ys[4] = {src.top, src.top + c.top, src.bottom - c.bottom, src.bottom};
        const int xd[4] = {dst.left, dst.left + c.left, dst.right - c.right, dst.right};
        const int yd[4] = {dst.top, dst.top + c.top, dst.bottom - c.bottom, dst.bottom};
        // With corners of 10, a picture 30 wide drawn 100 wide has its cuts at 0, 10, 20, 30 in
        // the source and 0, 10, 90, 100 in the destination, so the middle 10 pixels stretch to 80.
        // Drawn 15 wide, the cuts are 0, 10, 5, 15: the middle has a negative width and is
        // skipped.
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                piece(xd[col], yd[row], xd[col + 1] - xd[col], yd[row + 1] - yd[row], xs[col], ys[row],
                      xs[col + 1] - xs[col], ys[row + 1] - ys[row]);
            }
        }
    }
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    // The limit of 65,536 pixels is 256 KB.
    if (scaled.capacity() > kKeptScratch)
        std::vector<Gdiplus::ARGB>().swap(scaled);
    return true;
}

// Ampersands are drawn as they stand, because DT_NOPREFIX is added both when measuring and when
// drawing.
void CRenderEngine::DrawText(HDC hDC, CPaintManagerUI* manager, const RECT& rc, const std::wstring& text, DWORD argb,
                             int font, UINT style) {
    if (text.empty() || rc.right <= rc.left)
        return;
    const int saved = SaveDC(hDC);
    SetBkMode(hDC, TRANSPARENT);
    SetTextColor(hDC, toColorRef(argb));
    SelectObject(hDC, manager->GetFont(font));
    RECT box = rc;
    if ((style & DT_SINGLELINE) == 0 && (style & (DT_VCENTER | DT_BOTTOM))) {
        // DrawText centres vertically only single lines.
        RECT measure = rc;
        ::DrawTextW(hDC, text.c_str(), static_cast<int>(text.size()), &measure,
                    (style & ~(DT_VCENTER | DT_BOTTOM | DT_END_ELLIPSIS)) | DT_CALCRECT | DT_NOPREFIX);
        // In a box 100 high, text 40 high leaves 60, so the top moves down by 30 to centre it or
        // by 60 to put it at the bottom. Text taller than the box keeps its start at the top, so
        // its beginning stays visible.
        const int free = (rc.bottom - rc.top) - (measure.bottom - measure.top);
        if (free > 0)
            box.top += (style & DT_BOTTOM) ? free : free / 2;
    }
    ::DrawTextW(hDC, text.c_str(), static_cast<int>(text.size()), &box, style | DT_NOPREFIX);
    RestoreDC(hDC, saved);
}

void CRenderEngine::DrawHtmlText(HDC hDC, CPaintManagerUI* manager, const RECT& rc, const std::wstring& text,
                                 DWORD argb, int font, UINT style) {
    const std::vector<HtmlRun> runs = parseHtml(text, argb, manager->GetDefaultLinkColor());
    // Lines wrap whenever DT_SINGLELINE is missing; DT_WORDBREAK is not looked at. Breaks fall
    // between characters, not words.
    const bool wrap = (style & DT_SINGLELINE) == 0;
    const int maxWidth = rc.right - rc.left;
    const int saved = SaveDC(hDC);
    SetBkMode(hDC, TRANSPARENT);

    // Lines of measured pieces.
    std::vector<std::vector<Piece>> lines(1);
    std::vector<int> lineWidths(1, 0);
    int lineHeight = 0;
    for (const HtmlRun& run : runs) {
        if (run.newline) {
            lines.emplace_back();
            lineWidths.push_back(0);
            continue;
        }
        // The run's own font must be selected before measuring, as bold text is usually wider.
        SelectObject(hDC, manager->GetFont(font, run.bold, run.underline));
        TEXTMETRICW tm{};
        GetTextMetricsW(hDC, &tm);
        // The tallest font sets one height for all lines, including empty ones.
        lineHeight = std::max<int>(lineHeight, tm.tmHeight);
        size_t start = 0;
        while (start < run.text.size()) {
            const int room = maxWidth - lineWidths.back();
            int fit = 0;
            SIZE extent{};
            GetTextExtentExPointW(hDC, run.text.c_str() + start, static_cast<int>(run.text.size() - start), room, &fit,
                                  nullptr, &extent);
            size_t count = run.text.size() - start;
            if (wrap && static_cast<size_t>(fit) < count) {
                count = fit;
                if (count == 0 && lineWidths.back() == 0)
                    count = 1;  // one character wider than the line still goes somewhere
            }
            // Nothing is taken when the current line already holds text and has no room for one
            // more character. A new line is then opened below and the same text is tried again at
            // full width, where at least one character is taken, so the loop ends.
            if (count > 0) {
                const std::wstring part = run.text.substr(start, count);
                SIZE size{};
                GetTextExtentPoint32W(hDC, part.c_str(), static_cast<int>(part.size()), &size);
                lines.back().push_back(Piece{&run, part, lineWidths.back(), size.cx});
                lineWidths.back() += size.cx;
                start += count;
            }
            if (start < run.text.size()) {
                lines.emplace_back();
                lineWidths.push_back(0);
            }
        }
    }
    // No run held text, so there is nothing to draw, even if there were line breaks.
    if (lineHeight == 0) {
        RestoreDC(hDC, saved);
        return;
    }
    const int totalHeight = lineHeight * static_cast<int>(lines.size());
    int y = rc.top;
    // The offset is never negative, so when the lines are higher than the box the first ones
    // remain visible and the clip cuts off the last.
    if (style & DT_VCENTER)
        y += std::max(0, (static_cast<int>(rc.bottom - rc.top) - totalHeight) / 2);
    else if (style & DT_BOTTOM)
        y += std::max(0, static_cast<int>(rc.bottom - rc.top) - totalHeight);
    IntersectClipRect(hDC, rc.left, rc.top, rc.right, rc.bottom);
    for (size_t i = 0; i < lines.size(); ++i, y += lineHeight) {
        int x = rc.left;
        if (style & DT_CENTER)
            x += std::max(0, (maxWidth - lineWidths[i]) / 2);
        else if (style & DT_RIGHT)
            x += std::max(0, maxWidth - lineWidths[i]);
        for (const Piece& piece : lines[i]) {
            // The font is chosen again for each piece, since measuring left the last run's font
            // selected.
            SelectObject(hDC, manager->GetFont(font, piece.run->bold, piece.run->underline));
            SetTextColor(hDC, toColorRef(piece.run->color));
            TextOutW(hDC, x + piece.x, y, piece.text.c_str(), static_cast<int>(piece.text.size()));
        }
    }
    RestoreDC(hDC, saved);
}

}  // namespace windowkit
