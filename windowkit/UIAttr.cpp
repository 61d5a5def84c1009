/*
 * Turns the text of layout attributes into numbers, rectangles, sizes, colours, flags and picture
 * descriptions. The integer, rectangle and size parsers share one strict comma-separated reader,
 * and the picture parser calls the rectangle and colour parsers for its parts. Each parser assigns
 * its result only once the text has been accepted, which is how a failed parse leaves the caller's
 * variable as it was. No state is kept between calls.
 */
#include "windowkit/UIAttr.h"

#include <cwchar>
#include <cwctype>

namespace windowkit {

namespace {

// Reads exactly count integers, allowing spaces around each one. Numbers read before a failure
// stay in out, so callers pass a scratch array: "1,2,x" read as four numbers fails with 1 and 2
// already stored.
bool parseInts(const std::wstring& text, long* out, int count) {
    const wchar_t* p = text.c_str();
    for (int i = 0; i < count; ++i) {
        while (iswspace(*p))
            ++p;
        wchar_t* end = nullptr;
        const long v = wcstol(p, &end, 10);
        if (end == p)
            return false;
        out[i] = v;
        p = end;
        while (iswspace(*p))
            ++p;
        if (i + 1 < count) {
            if (*p != L',')
                return false;
            ++p;
        }
    }
    // Leftover text is a failure, so "1,2,3" is not accepted as a size.
    return *p == 0;
}

bool equalsNoCase(const std::wstring& a, const wchar_t* b) {
    return _wcsicmp(a.c_str(), b) == 0;
}

}  // namespace

bool UIAttr::parseInt(const std::wstring& text, int& out) {
    long v = 0;
    if (!parseInts(text, &v, 1))
        return false;
    out = static_cast<int>(v);
    return true;
}

bool UIAttr::parseRect(const std::wstring& text, RECT& out) {
    long v[4];
    if (!parseInts(text, v, 4))
        return false;
    out = RECT{v[0], v[1], v[2], v[3]};
    return true;
}

bool UIAttr::parseSize(const std::wstring& text, SIZE& out) {
    long v[2];
    if (!parseInts(text, v, 2))
        return false;
    out = SIZE{v[0], v[1]};
    return true;
}

bool UIAttr::parseColor(const std::wstring& text, DWORD& out) {
    const wchar_t* p = text.c_str();
    while (iswspace(*p))
        ++p;
    int base = 10;
    if (*p == L'#') {
        ++p;
        base = 16;
    } else if (p[0] == L'0' && (p[1] == L'x' || p[1] == L'X')) {
        p += 2;
        base = 16;
    }
    if (!*p)
        return false;
    wchar_t* end = nullptr;
    const unsigned long v = wcstoul(p, &end, base);
    if (*end != 0 || end == p)
        return false;
    // Six hex digits carry no alpha: such a colour is opaque.
    const bool noAlpha = base == 16 && (end - p) <= 6;
    // Digits are counted, not magnitude: "#FF0000" becomes 0xFFFF0000, while "#00FF0000" has eight
    // digits and keeps its zero alpha. A decimal value is taken as it stands.
    out = noAlpha ? (0xFF000000 | v) : static_cast<DWORD>(v);
    return true;
}

bool UIAttr::parseBool(const std::wstring& text, bool& out) {
    if (equalsNoCase(text, L"true") || text == L"1") {
        out = true;
        return true;
    }
    if (equalsNoCase(text, L"false") || text == L"0") {
        out = false;
        return true;
    }
    return false;
}

bool UIAttr::parseImage(const std::wstring& text, TImageInfo& out) {
    TImageInfo info;
    // Without an equals sign the whole text is the file name, and spaces are trimmed at its end
    // only.
    if (text.find(L'=') == std::wstring::npos) {
        info.file = text;
        while (!info.file.empty() && iswspace(info.file.back()))
            info.file.pop_back();
        if (info.file.empty())
            return false;
        out = info;
        return true;
    }
    // One bad value turns ok false for good and the && skips later parses; unknown names are
    // ignored.
    bool ok = true;
    const bool wellFormed = forEachPair(text, [&](const std::wstring& name, const std::wstring& value) {
        if (name == L"file" || name == L"res")
            info.file = value;
        else if (name == L"source")
            ok = ok && (info.hasSource = parseRect(value, info.source));
        else if (name == L"dest")
            ok = ok && (info.hasDest = parseRect(value, info.dest));
        else if (name == L"corner")
            ok = ok && parseRect(value, info.corner);
        else if (name == L"mask")
            ok = ok && (info.hasMask = parseColor(value, info.mask));
    });
    if (!wellFormed || !ok || info.file.empty())
        return false;
    out = info;
    return true;
}

}  // namespace windowkit
