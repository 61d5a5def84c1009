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
std::wstring decodeUtf8(const std::string& bytes, int& replaced) {
    std::wstring out;
    out.reserve(bytes.size());
    replaced = 0;
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b == 0)
            break;
        if (b < 0x80) {
            out += static_cast<wchar_t>(b);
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
            out += L'?';
            ++replaced;
            i += k;
            continue;
        }
        if (cp > 0xFFFF) {
            cp -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (cp >> 10));
            out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<wchar_t>(cp);
        }
        i += len;
    }
    return out;
}

// UTF-16 to UTF-8; surrogate pairs become one four-byte sequence, a surrogate
// without its partner becomes "?".
void appendUtf8(std::string& out, const std::wstring& text) {
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned long cp = static_cast<unsigned short>(text[i]);
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            unsigned long low = i + 1 < n ? static_cast<unsigned short>(text[i + 1]) : 0;
            if (cp > 0xDBFF || low < 0xDC00 || low > 0xDFFF) {
                out += '?';
                continue;
            }
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
}

// Attribute values also carry control characters as character references:
// a raw line break or tab would be read back as a blank by other XML readers,
// and a raw zero would end the file for ours.
void appendEscaped(std::wstring& out, const std::wstring& value, bool attribute) {
    for (wchar_t c : value) {
        switch (c) {
        case L'<': out += L"&lt;"; break;
        case L'&': out += L"&amp;"; break;
        case L'>': out += L"&gt;"; break;
        case L'\'':
            out += attribute ? L"&apos;" : L"'";
            break;
        case L'"':
            out += attribute ? L"&quot;" : L"\"";
            break;
        default:
            if (attribute && c < 0x20) {
                out += L"&#";
                out += std::to_wstring(static_cast<int>(c));
                out += L';';
            } else {
                out += c;
            }
        }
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
        logger::doLog(4, L"parse xml %s failed: %s", path.c_str(), parser.error().c_str());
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
    std::string bytes;
    bytes.reserve(text.size() + text.size() / 4);
    appendUtf8(bytes, text);
    return atomicfile::write(path, bytes);
}

void XmlDocument::attachElement(std::unique_ptr<XmlElement> root) {
    root_ = std::move(root);
}

}  // namespace utility
