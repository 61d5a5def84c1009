/*
 * Builds a tree of XmlElement from wide text in a single forward pass over one cursor. At a '<'
 * the kind of markup is settled and its handler moves the cursor past it; whatever lies between
 * goes to the text handler. A stack of open elements connects the steps: start tags push, end tags
 * must match the top and pop it, and text is added to the top entry. Attributes are kept as
 * offsets into the buffer, so the root takes the buffer over when the pass ends. The first error
 * stores its message and stops the pass, leaving the tree built so far.
 */
#include "utility/xml/XmlParser.h"

#include "utility/xml/XmlSyntax.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include <utility>

namespace utility {

namespace {

// Checks the first character of an element name only; the rest runs to the next blank or markup
// character. So "<1a>" is an error while "<a1>" passes. Attribute names are not checked here.
bool isNameStart(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_' || c == L':' || c >= 0x80;
}

// The lenient form answers Ok whatever it meets, so its result is dropped.
void appendDecoded(std::wstring& out, std::wstring_view raw) {
    xml::appendDecoded(out, raw.data(), raw.data() + raw.size(), false);
}

// Decodes the references in [s, end) where they stand and answers the new
// end. A reference is never shorter than what it stands for ("&lt;" is one
// unit, a character beyond the first plane needs "&#65536;" for its two), so
// the output never overtakes the input.
wchar_t* decodeInPlace(wchar_t* s, wchar_t* end) {
    wchar_t* out = s;
    while (s < end) {
        if (*s != L'&') {
            *out++ = *s++;
            continue;
        }
        unsigned long cp = 0;
        size_t length = 1;
        // An ampersand that starts no reference is copied like any other character, and scanning
        // goes on right behind it.
        if (xml::readReference(s, end, false, cp, length) != xml::Reference::Ok) {
            *out++ = *s++;
            continue;
        }
        if (cp > 0xFFFF) {
            // "&#128512;" is 0x1F600: less 0x10000 that leaves 0xF600, which splits into 0xD83D
            // and 0xDE00.
            cp -= 0x10000;
            *out++ = static_cast<wchar_t>(0xD800 + (cp >> 10));
            *out++ = static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
        } else {
            *out++ = static_cast<wchar_t>(cp);
        }
        // Steps past the whole reference, so nothing is decoded twice: "&amp;lt;" becomes "&lt;"
        // and stays that.
        s += length;
    }
    return out;
}

}  // namespace

bool XmlParser::parse(std::unique_ptr<wchar_t[]> text, size_t length) {
    source_ = std::move(text);
    text_ = std::wstring_view(source_.get(), length);
    pos_ = 0;
    root_.reset();
    open_.clear();
    error_.clear();
    const bool ok = parseDocument();
    // Done after a failure too, since the partial tree already points into the buffer. Moving the
    // pointer leaves the characters where they are, so those references hold.
    if (root_)
        root_->source_ = std::move(source_);
    source_.reset();
    text_ = std::wstring_view();
    return ok;
}

bool XmlParser::parseDocument() {
    if (text_.empty())
        return fail(L"Empty document");
    // Each handler either moves pos_ forward or fails, which is what ends this loop.
    while (pos_ < text_.size()) {
        if (text_[pos_] == L'<') {
            if (!parseMarkup())
                return false;
        } else {
            parseText();
        }
    }
    // The innermost open element is the one reported: "<a><b>" names b at offset 3.
    if (!open_.empty()) {
        const Open& o = open_.back();
        return fail(L"Element '%s' at offset %d not ended", o.element->name().c_str(), static_cast<int>(o.offset));
    }
    // Reached by text that holds only comments, instructions or loose characters.
    if (!root_)
        return fail(L"No root element");
    return true;
}

bool XmlParser::parseMarkup() {
    size_t start = pos_;
    if (start + 1 >= text_.size())
        return fail(L"%s at offset %d unterminated", L"tag", static_cast<int>(start));
    wchar_t c = text_[start + 1];
    if (c == L'/')
        return parseEndTag();
    if (c != L'!' && c != L'?') {
        if (!isNameStart(c))
            return fail(L"Incorrect %s at offset %d", L"tag name character", static_cast<int>(start + 1));
        return parseStartTag();
    }
    const xml::Markup kind = xml::markupAt(text_, start);
    if (kind == xml::Markup::Instruction)
        return skipPast(kind, L"Processing instruction");
    if (kind == xml::Markup::Comment)
        return skipPast(kind, L"Comment");
    if (kind == xml::Markup::Cdata) {
        // The opening mark is 9 characters and skipPast() stops behind the 3 of "]]>". For
        // "<![CDATA[ab]]>" at 0 the body starts at 9, pos_ becomes 14, and 14 - 3 - 9 leaves the 2
        // characters "ab". They are added undecoded.
        size_t body = start + 9;
        if (!skipPast(kind, L"CDATA Section"))
            return false;
        if (!open_.empty() && open_.back().collectText)
            open_.back().element->appendText(text_.substr(body, pos_ - 3 - body));
        return true;
    }
    if (kind == xml::Markup::Doctype)
        return skipPast(kind, L"Doctype");
    if (startsWith(L"<!-"))
        return fail(L"Incorrect %s at offset %d", L"comment tag", static_cast<int>(start));
    return fail(L"Incorrect %s at offset %d", L"! tag", static_cast<int>(start));
}

// The element joins the tree only after its attributes were read, so a tag broken in the middle
// leaves nothing behind.
bool XmlParser::parseStartTag() {
    size_t start = pos_;
    const wchar_t* data = text_.data();
    size_t end = xml::nameEnd(data + start + 1, data + text_.size(), false) - data;
    auto element = std::make_unique<XmlElement>(std::wstring(text_.substr(start + 1, end - start - 1)));
    pos_ = end;
    bool empty = false;
    if (!parseAttributes(*element, start, empty))
        return false;

    // Taken before the tree becomes the owner, because element is null after the move; open_ only
    // borrows the pointer.
    XmlElement* added = element.get();
    if (open_.empty()) {
        if (root_)
            return fail(L"Root element has sibling");
        root_ = std::move(element);
    } else {
        Open& parent = open_.back();
        // An element with children keeps no text. In "<b>x<c/>y</b>" the "x" is wiped here and the
        // "y" is never collected.
        parent.element->setText(std::wstring());
        parent.collectText = false;
        parent.element->addChild(std::move(element));
    }
    // A self-closed tag expects no end tag, so it is not pushed and does not count towards the
    // depth limit.
    if (!empty) {
        if (open_.size() >= kMaxDepth)
            return fail(L"Elements nested deeper than %d at offset %d", static_cast<int>(kMaxDepth),
                        static_cast<int>(start));
        // The size is read before the push: the root gets false, so its own text is not collected,
        // and deeper elements start with true.
        open_.push_back(Open{added, start, open_.size() > 0});
    }
    return true;
}

// Names and values stay where they are in the text: a zero goes over the
// character after each ("=" or a blank, the closing quote), and a value with
// references is decoded in place. The element takes the slots at the end of
// the tag, in one allocation.
bool XmlParser::parseAttributes(XmlElement& element, size_t tagOffset, bool& empty) {
    const size_t n = text_.size();
    wchar_t* const text = source_.get();
    slots_.clear();
    // Every break below means the text ran out inside the tag; they all meet at the one error
    // after the loop.
    for (;;) {
        while (pos_ < n && xml::isBlank(text_[pos_]))
            ++pos_;
        if (pos_ >= n)
            break;
        wchar_t c = text_[pos_];
        if (c == L'>' || c == L'/') {
            if (c == L'/') {
                if (pos_ + 1 >= n)
                    break;
                if (text_[pos_ + 1] != L'>')
                    return fail(L"Incorrect %s at offset %d", L"tag", static_cast<int>(tagOffset));
                empty = true;
                ++pos_;
            }
            ++pos_;
            element.borrowed_ = text;
            element.slots_.assign(slots_.begin(), slots_.end());
            return true;
        }
        const size_t nameStart = pos_;
        const size_t nameEnd = xml::nameEnd(text + pos_, text + n, false) - text;
        pos_ = nameEnd;
        while (pos_ < n && xml::isBlank(text_[pos_]))
            ++pos_;
        if (pos_ >= n)
            break;
        // An empty name means a stray '=', quote or '<'. A name without a value, as in "<a
        // checked>", fails here as well.
        if (nameEnd == nameStart || text_[pos_] != L'=')
            return fail(L"Incorrect %s at offset %d", L"tag", static_cast<int>(tagOffset));
        ++pos_;
        while (pos_ < n && xml::isBlank(text_[pos_]))
            ++pos_;
        if (pos_ >= n)
            break;
        wchar_t quote = text_[pos_];
        if (quote != L'"' && quote != L'\'')
            return fail(L"Incorrect %s at offset %d", L"tag", static_cast<int>(tagOffset));
        const size_t value = pos_ + 1;
        size_t close = value;
        bool references = false;
        // Only the matching quote ends a value, so '<', '>' and the other quote may stand inside
        // it.
        while (close < n && text_[close] != quote) {
            references |= text_[close] == L'&';
            ++close;
        }
        if (close >= n)
            break;
        const size_t valueEnd = references ? decodeInPlace(text + value, text + close) - text : close;
        // The zero may replace the "=" only now that it has been checked. For a="x&lt;y" counted
        // from 0, the value runs from 3 to the quote at 9 and decodes to "x<y", so zeros go to 1
        // and 6.
        text[nameEnd] = L'\0';
        text[valueEnd] = L'\0';
        storeSlot(XmlElement::Slot{nameStart, nameEnd - nameStart, value, valueEnd - value});
        // Counted from the quote, not from valueEnd: decoding shortens the value but does not move
        // the rest of the tag.
        pos_ = close + 1;
    }
    return fail(L"%s at offset %d unterminated", L"Element tag", static_cast<int>(tagOffset));
}

// A name given twice keeps its first place and its last value, as setting
// the attribute again would.
void XmlParser::storeSlot(const XmlElement::Slot& slot) {
    const wchar_t* text = source_.get();
    for (XmlElement::Slot& s : slots_) {
        if (s.nameLength == slot.nameLength && wmemcmp(text + s.name, text + slot.name, slot.nameLength) == 0) {
            s.value = slot.value;
            s.valueLength = slot.valueLength;
            return;
        }
    }
    slots_.push_back(slot);
}

bool XmlParser::parseEndTag() {
    size_t start = pos_;
    size_t close = text_.find(L'>', start + 2);
    if (close == std::wstring_view::npos)
        return fail(L"%s at offset %d unterminated", L"Element end tag", static_cast<int>(start));
    std::wstring_view name = text_.substr(start + 2, close - start - 2);
    // Blanks are trimmed only at the end, so "</a >" closes a while "</ a>" matches no element.
    while (!name.empty() && xml::isBlank(name.back()))
        name.remove_suffix(1);
    pos_ = close + 1;

    // Only a match at the top closes an element. The search goes further out just to choose the
    // message: for "<a><b></a>" it finds a and blames the unclosed b.
    for (size_t i = open_.size(); i-- > 0;) {
        if (open_[i].element->name() != name)
            continue;
        if (i + 1 != open_.size()) {
            const Open& inner = open_.back();
            return fail(L"End tag '%s' at offset %d does not match start tag '%s' at offset %d",
                        std::wstring(name).c_str(),
                        static_cast<int>(start), inner.element->name().c_str(), static_cast<int>(inner.offset));
        }
        open_.pop_back();
        return true;
    }
    return fail(L"No start tag for end tag '%s' at offset %d", std::wstring(name).c_str(), static_cast<int>(start));
}

bool XmlParser::skipPast(xml::Markup kind, const wchar_t* what) {
    size_t end = xml::markupEnd(text_, pos_, kind);
    // pos_ still stands on the '<' here, so the message gives where the markup began.
    if (end == std::wstring_view::npos)
        return fail(L"%s at offset %d unterminated", what, static_cast<int>(pos_));
    pos_ = end;
    return true;
}

void XmlParser::parseText() {
    size_t end = text_.find(L'<', pos_);
    if (end == std::wstring_view::npos)
        end = text_.size();
    if (!open_.empty() && open_.back().collectText) {
        decoded_.clear();
        appendDecoded(decoded_, text_.substr(pos_, end - pos_));
        // Appended, as a comment or CDATA section can split one text into several runs: "a<!--
        // -->b" arrives in two.
        open_.back().element->appendText(decoded_);
    }
    pos_ = end;
}

bool XmlParser::startsWith(const wchar_t* prefix) const {
    return text_.compare(pos_, wcslen(prefix), prefix) == 0;
}

// The result is false in every case, so a caller can report and give up in one return statement.
bool XmlParser::fail(const wchar_t* format, ...) {
    wchar_t buffer[512];
    va_list args;
    va_start(args, format);
    // A message that does not fit gives a negative count and no closing zero, so it is cut at 511
    // characters below.
    int n = _vsnwprintf(buffer, 511, format, args);
    va_end(args);
    buffer[n < 0 ? 511 : n] = L'\0';
    error_ = buffer;
    return false;
}

}  // namespace utility
