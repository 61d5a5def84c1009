#pragma once

#include <windows.h>

#include <string>

namespace windowkit {

// One picture as layouts describe it: either a plain file name or
// "file='a.png' source='l,t,r,b' dest='l,t,r,b' corner='l,t,r,b' mask='0xAARRGGBB'".
struct TImageInfo {
    std::wstring file;
    RECT source{};   // sub-rectangle of the picture; empty = whole picture
    RECT dest{};     // placement inside the control; empty = whole control
    RECT corner{};   // nine-grid borders kept unstretched
    DWORD mask = 0;  // colour drawn transparent
    bool hasSource = false;
    bool hasDest = false;
    bool hasMask = false;
};

// Parsers for attribute values. They answer false and leave out unchanged on
// malformed text.
class UIAttr {
public:
    static bool parseInt(const std::wstring& text, int& out);
    // "l,t,r,b"
    static bool parseRect(const std::wstring& text, RECT& out);
    // "cx,cy"
    static bool parseSize(const std::wstring& text, SIZE& out);
    // "#AARRGGBB", "0xAARRGGBB", "#RRGGBB" (opaque) or a decimal number.
    static bool parseColor(const std::wstring& text, DWORD& out);
    // "true"/"false" (case-insensitive), "1"/"0".
    static bool parseBool(const std::wstring& text, bool& out);
    static bool parseImage(const std::wstring& text, TImageInfo& out);
    // Splits "name=\"value\" name2='value2'" lists as used by default
    // attribute lists; calls fn(name, value) for each pair.
    template <class Fn>
    static bool forEachPair(const std::wstring& text, Fn fn);
};

template <class Fn>
bool UIAttr::forEachPair(const std::wstring& text, Fn fn) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        while (i < n && iswspace(text[i]))
            ++i;
        if (i >= n)
            break;
        size_t eq = text.find(L'=', i);
        if (eq == std::wstring::npos)
            return false;
        std::wstring name = text.substr(i, eq - i);
        while (!name.empty() && iswspace(name.back()))
            name.pop_back();
        i = eq + 1;
        while (i < n && iswspace(text[i]))
            ++i;
        if (i >= n || (text[i] != L'"' && text[i] != L'\''))
            return false;
        const wchar_t quote = text[i++];
        const size_t end = text.find(quote, i);
        if (end == std::wstring::npos || name.empty())
            return false;
        fn(name, text.substr(i, end - i));
        i = end + 1;
    }
    return true;
}

}  // namespace windowkit
