/*
 * Escapes text for use in a URL by working on its UTF-8 bytes, so a space becomes "%20" and "é",
 * two bytes, becomes "%C3%A9".
 */
#include "assistant/services/UrlEncode.h"

#include "utility/system/ustring.h"

std::wstring urlEncode(const std::wstring& text) {
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring out;
    for (unsigned char c : utility::ustring::toUtf8(text)) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.') {
            out += static_cast<wchar_t>(c);
        } else {
            out += L'%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}
