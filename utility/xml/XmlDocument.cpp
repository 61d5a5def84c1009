#include "utility/xml/XmlDocument.h"

#include <windows.h>

#include "utility/log/logger.h"
#include "utility/system/ScopedWin.h"
#include "utility/system/atomicfile.h"
#include "utility/xml/XmlParser.h"
#include "utility/xml/XmlWriter.h"

namespace utility {

namespace {

bool isContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// UTF-8 to UTF-16 into out (room for n characters; it may share memory with
// the bytes as long as no unit is written over a byte not yet read), stopping
// at the first zero byte; answers the number of characters. Anything that is not a
// well-formed sequence reads as one "?" and counts in replaced; the bytes
// after a sequence cut short are read again as the start of the next one.
size_t decodeUtf8(const char* bytes, size_t n, wchar_t* out, int& replaced) {
    wchar_t* w = out;
    replaced = 0;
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
    return w - out;
}

}  // namespace

std::unique_ptr<wchar_t[]> XmlDocument::readText(const std::wstring& path, size_t& length) {
    ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return nullptr;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size))
        return nullptr;
    // The data files are small; anything near the address space is not ours.
    if (size.QuadPart > 0x40000000) {
        SetLastError(ERROR_FILE_TOO_LARGE);
        return nullptr;
    }
    // One buffer, not zero-filled: the bytes are read into its upper half
    // and decoded forward into it. A character never takes more units than
    // bytes, so the output (two bytes a unit) never overtakes the input:
    // after i bytes, at most 2 * i <= capacity + i bytes are written.
    const size_t capacity = static_cast<size_t>(size.QuadPart);
    std::unique_ptr<wchar_t[]> text(new wchar_t[capacity]);
    char* const bytes = reinterpret_cast<char*>(text.get()) + capacity;
    size_t done = 0;
    while (done < capacity) {
        DWORD read = 0;
        if (!ReadFile(file.get(), bytes + done, static_cast<DWORD>(capacity - done), &read, nullptr))
            return nullptr;
        if (read == 0)
            break;
        done += read;
    }
    int replaced = 0;
    length = decodeUtf8(bytes, done, text.get(), replaced);
    replacedBytes_ = replaced > 0;
    return text;
}

bool XmlDocument::loadFromFile(const std::wstring& path) {
    size_t length = 0;
    std::unique_ptr<wchar_t[]> text = readText(path, length);
    if (!text)
        return false;
    XmlParser parser;
    if (!parser.parse(std::move(text), length)) {
        logger::doLog(logger::kError, L"parse xml %s failed: %s", path.c_str(), parser.error().c_str());
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    root_ = parser.takeRoot();
    return true;
}

bool XmlDocument::salvageFromFile(const std::wstring& path) {
    size_t length = 0;
    std::unique_ptr<wchar_t[]> text = readText(path, length);
    if (!text)
        return false;
    XmlParser parser;
    parser.parse(std::move(text), length);
    std::unique_ptr<XmlElement> root = parser.takeRoot();
    if (!root)
        return false;
    root_ = std::move(root);
    return true;
}

bool XmlDocument::saveToFile(const std::wstring& path) const {
    if (!root_)
        return false;
    atomicfile file(path);
    XmlWriter writer(file);
    writer.declaration();
    writer.element(*root_);
    writer.flush();
    return file.commit();
}

void XmlDocument::attachElement(std::unique_ptr<XmlElement> root) {
    root_ = std::move(root);
}

}  // namespace utility
