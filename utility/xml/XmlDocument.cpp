#include "utility/xml/XmlDocument.h"

#include <windows.h>

#include "utility/log/logger.h"
#include "utility/system/ScopedHandle.h"
#include "utility/system/atomicfile.h"
#include "utility/xml/XmlParser.h"

namespace utility {

namespace {

bool isContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// UTF-8 to UTF-16, stopping at the first zero byte. Anything that is not a
// well-formed sequence reads as one "?" and counts in replaced; the bytes
// after a sequence cut short are read again as the start of the next one.
// The output is written through a pointer: per-character appends cost more
// than the whole decoding for files of some megabytes.
std::wstring decodeUtf8(const std::string& bytes, int& replaced) {
    std::wstring out(bytes.size(), L'\0');
    wchar_t* w = out.empty() ? nullptr : &out[0];
    wchar_t* const start = w;
    replaced = 0;
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b == 0)
            break;
        if (b < 0x80) {
            *w++ = static_cast<wchar_t>(b);
            ++i;
            continue;
        }
        size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
        unsigned long cp = len == 4 ? (b & 0x07) : len == 3 ? (b & 0x0F) : (b & 0x1F);
        size_t k = 1;
        for (; len != 0 && k < len && i + k < n && isContinuation(bytes[i + k]); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        static const unsigned long kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (b >= 0xF8 || len == 0 || k < len || cp < kMin[len] || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF)) {
            *w++ = L'?';
            ++replaced;
            i += k;
            continue;
        }
        // A four-byte sequence becomes two UTF-16 units: never more units
        // than bytes.
        if (cp > 0xFFFF) {
            cp -= 0x10000;
            *w++ = static_cast<wchar_t>(0xD800 + (cp >> 10));
            *w++ = static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
        } else {
            *w++ = static_cast<wchar_t>(cp);
        }
        i += len;
    }
    out.resize(w - start);
    return out;
}

// UTF-16 to UTF-8; surrogate pairs become one four-byte sequence, a surrogate
// without its partner becomes "?".
std::string encodeUtf8(const std::wstring& text) {
    std::string out(text.size() * 3, '\0');
    char* p = out.empty() ? nullptr : &out[0];
    char* const start = p;
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned long cp = static_cast<unsigned short>(text[i]);
        if (cp < 0x80) {
            *p++ = static_cast<char>(cp);
            continue;
        }
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            unsigned long low = i + 1 < n ? static_cast<unsigned short>(text[i + 1]) : 0;
            if (cp > 0xDBFF || low < 0xDC00 || low > 0xDFFF) {
                *p++ = '?';
                continue;
            }
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        }
        if (cp < 0x800) {
            *p++ = static_cast<char>(0xC0 | (cp >> 6));
            *p++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *p++ = static_cast<char>(0xE0 | (cp >> 12));
            *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *p++ = static_cast<char>(0xF0 | (cp >> 18));
            *p++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    out.resize(p - start);
    return out;
}

bool needsEscape(wchar_t c, bool attribute) {
    if (c == L'<' || c == L'&' || c == L'>')
        return true;
    return attribute && (c == L'\'' || c == L'"' || c < 0x20);
}

// Attribute values also carry control characters as character references:
// a raw line break or tab would be read back as a blank by other XML readers,
// and a raw zero would end the file for ours. Runs without special characters
// are copied whole.
void appendEscaped(std::wstring& out, const std::wstring& value, bool attribute) {
    const wchar_t* s = value.data();
    const wchar_t* const end = s + value.size();
    while (s < end) {
        const wchar_t* run = s;
        while (s < end && !needsEscape(*s, attribute))
            ++s;
        out.append(run, s);
        if (s == end)
            return;
        switch (*s) {
        case L'<': out += L"&lt;"; break;
        case L'&': out += L"&amp;"; break;
        case L'>': out += L"&gt;"; break;
        case L'\'': out += L"&apos;"; break;
        case L'"': out += L"&quot;"; break;
        default:
            out += L"&#";
            out += std::to_wstring(static_cast<int>(*s));
            out += L';';
        }
        ++s;
    }
}

void appendElement(std::wstring& out, const XmlElement& element) {
    out += L'<';
    out += element.name();
    for (const XmlElement::Attribute& a : element.attributes()) {
        out += L' ';
        out += a.first;
        out += L"=\"";
        appendEscaped(out, a.second, true);
        out += L'"';
    }
    if (element.childCount() == 0 && element.text().empty()) {
        out += L"/>\r\n";
        return;
    }
    out += L'>';
    appendEscaped(out, element.text(), false);
    if (element.childCount() > 0) {
        out += L"\r\n";
        for (int i = 0; i < element.childCount(); ++i)
            appendElement(out, *element.child(i));
    }
    out += L"</";
    out += element.name();
    out += L">\r\n";
}

}  // namespace

XmlDocument::XmlDocument() : declaration_(L"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n") {}

bool XmlDocument::readText(const std::wstring& path, std::wstring& text) {
    ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size))
        return false;
    // The data files are small; anything near the address space is not ours.
    if (size.QuadPart > 0x40000000) {
        SetLastError(ERROR_FILE_TOO_LARGE);
        return false;
    }
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD read = 0;
        if (!ReadFile(file.get(), &bytes[done], static_cast<DWORD>(bytes.size() - done), &read, nullptr))
            return false;
        if (read == 0)
            break;
        done += read;
    }
    bytes.resize(done);
    int replaced = 0;
    text = decodeUtf8(bytes, replaced);
    replacedBytes_ = replaced > 0;
    return true;
}

bool XmlDocument::loadFromFile(const std::wstring& path) {
    std::wstring text;
    if (!readText(path, text))
        return false;
    XmlParser parser;
    if (!parser.parse(text)) {
        logger::doLog(logger::kError, L"parse xml %s failed: %s", path.c_str(), parser.error().c_str());
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    root_ = parser.takeRoot();
    return true;
}

bool XmlDocument::salvageFromFile(const std::wstring& path) {
    std::wstring text;
    if (!readText(path, text))
        return false;
    XmlParser parser;
    parser.parse(text);
    std::unique_ptr<XmlElement> root = parser.takeRoot();
    if (!root)
        return false;
    root_ = std::move(root);
    return true;
}

bool XmlDocument::saveToFile(const std::wstring& path) const {
    if (!root_)
        return false;
    std::wstring text = declaration_;
    appendElement(text, *root_);
    return atomicfile::write(path, encodeUtf8(text));
}

void XmlDocument::attachElement(std::unique_ptr<XmlElement> root) {
    root_ = std::move(root);
}

}  // namespace utility
