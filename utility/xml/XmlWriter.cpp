/*
 * Formats XML as UTF-8 into a 64 KB buffer and appends it to the file whenever the next piece
 * would not fit. Content can be streamed with startElement() and endElement() pairs or written as
 * a finished subtree with element(), and the two can be mixed. A start tag is left without its ">"
 * until it is known whether content follows, so both ways first complete a waiting tag. Nothing
 * flushes on destruction: the last bytes reach the file only through flush().
 */
#include "utility/xml/XmlWriter.h"

#include "utility/system/atomicfile.h"

#include <string.h>

namespace utility {

namespace {

// The buffer's size, and the most bytes one character takes ("&quot;", a
// four-byte sequence).
const size_t kSize = 64 * 1024;
const size_t kCharacter = 6;

}  // namespace

XmlWriter::XmlWriter(atomicfile& file) : file_(file), buffer_(new char[kSize]), p_(buffer_.get()) {}

void XmlWriter::flush() {
    file_.append(std::string_view(buffer_.get(), p_ - buffer_.get()));
    p_ = buffer_.get();
}

// Callers may write this many bytes at p_ without another check, provided the request is no larger
// than the buffer.
void XmlWriter::makeRoom(size_t bytes) {
    if (static_cast<size_t>(buffer_.get() + kSize - p_) < bytes)
        flush();
}

void XmlWriter::declaration() {
    markup("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n");
}

void XmlWriter::startElement(std::wstring_view name, std::initializer_list<XmlElement::Attribute> attributes) {
    closeStartTag();
    markup("<");
    text(name, kNone);
    for (const XmlElement::Attribute& a : attributes)
        attribute(a.first, a.second);
    // Only the view is kept, and endElement() reads it again for the end tag.
    open_.push_back(name);
    startTagOpen_ = true;
}

// Needs a started element. The flag always concerns the innermost one, and it is false once a
// child has ended: b inside a gives "<a>", "<b/>" and "</a>" on three lines.
void XmlWriter::endElement() {
    if (startTagOpen_) {
        markup("/>\r\n");
        startTagOpen_ = false;
    } else {
        markup("</");
        text(open_.back(), kNone);
        markup(">\r\n");
    }
    open_.pop_back();
}

// The start tag of an element that turns out to have content.
void XmlWriter::closeStartTag() {
    if (!startTagOpen_)
        return;
    markup(">\r\n");
    startTagOpen_ = false;
}

void XmlWriter::attribute(std::wstring_view name, std::wstring_view value) {
    markup(" ");
    text(name, kNone);
    markup("=\"");
    text(value, kAttribute);
    markup("\"");
}

// Recursion carries the names here, so open_ is untouched and nothing is left to end.
void XmlWriter::element(const XmlElement& e) {
    closeStartTag();
    markup("<");
    text(e.name(), kNone);
    for (int i = 0; i < e.attributeCount(); ++i)
        attribute(e.attributeName(i), e.attributeValue(i));
    if (e.childCount() == 0 && e.text().empty()) {
        markup("/>\r\n");
        return;
    }
    // No line break as in closeStartTag(), since it would become part of the element's text.
    markup(">");
    text(e.text(), kText);
    if (e.childCount() > 0) {
        markup("\r\n");
        for (int i = 0; i < e.childCount(); ++i)
            element(*e.child(i));
    }
    markup("</");
    text(e.name(), kNone);
    markup(">\r\n");
}

void XmlWriter::markup(std::string_view ascii) {
    makeRoom(ascii.size());
    memcpy(p_, ascii.data(), ascii.size());
    p_ += ascii.size();
}

// Surrogate pairs become one four-byte sequence, a surrogate without its
// partner becomes "?". Attribute values also carry control characters as
// character references: a raw line break or tab would be read back as a
// blank by other XML readers, and a raw zero would end the file for ours.
void XmlWriter::text(std::wstring_view text, Escape escape) {
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        // Six bytes cover whatever one character turns into, so the direct writes below need no
        // checks.
        makeRoom(kCharacter);
        unsigned long cp = static_cast<unsigned short>(text[i]);
        if (cp < 0x80) {
            ascii(static_cast<char>(cp), escape);
            continue;
        }
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            unsigned long low = i + 1 < n ? static_cast<unsigned short>(text[i + 1]) : 0;
            // The unit after a lone surrogate is not consumed, so it is still written on its own.
            if (cp > 0xDBFF || low < 0xDC00 || low > 0xDFFF) {
                *p_++ = '?';
                continue;
            }
            // 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written as F0 9F 98 80.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        }
        if (cp < 0x800) {
            *p_++ = static_cast<char>(0xC0 | (cp >> 6));
            *p_++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *p_++ = static_cast<char>(0xE0 | (cp >> 12));
            *p_++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *p_++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *p_++ = static_cast<char>(0xF0 | (cp >> 18));
            *p_++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *p_++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *p_++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
}

void XmlWriter::ascii(char c, Escape escape) {
    // Names go out unescaped, so they must already be valid XML names.
    if (escape == kNone) {
        *p_++ = c;
        return;
    }
    switch (c) {
    case '<': markup("&lt;"); return;
    case '&': markup("&amp;"); return;
    case '>': markup("&gt;"); return;
    }
    if (escape == kAttribute) {
        switch (c) {
        case '\'': markup("&apos;"); return;
        case '"': markup("&quot;"); return;
        }
        if (c < 0x20) {
            *p_++ = '&';
            *p_++ = '#';
            // At most 31, so two digits are enough: a tab becomes "&#9;", a line feed "&#10;".
            if (c >= 10)
                *p_++ = static_cast<char>('0' + c / 10);
            *p_++ = static_cast<char>('0' + c % 10);
            *p_++ = ';';
            return;
        }
    }
    *p_++ = c;
}

}  // namespace utility
