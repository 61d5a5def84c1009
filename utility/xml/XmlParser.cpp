#include "utility/xml/XmlParser.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include <utility>

namespace utility {

namespace {

bool isBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

bool isNameStart(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_' || c == L':' || c >= 0x80;
}

// Characters that end a tag or attribute name.
bool endsName(wchar_t c) {
    return isBlank(c) || wcschr(L"/>=<\"'", c) != nullptr;
}

void appendCodePoint(std::wstring& out, unsigned long cp) {
    if (cp > 0xFFFF) {
        cp -= 0x10000;
        out += static_cast<wchar_t>(0xD800 + (cp >> 10));
        out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
    } else {
        out += static_cast<wchar_t>(cp);
    }
}

// Decodes one reference at s (which points at '&'); answers its length, or 0
// when it is none of the five names or a numeric reference of up to seven
// digits naming a character.
size_t decodeReference(const wchar_t* s, const wchar_t* end, std::wstring& out) {
    static const struct {
        const wchar_t* name;
        wchar_t c;
    } kNamed[] = {{L"&lt;", L'<'}, {L"&amp;", L'&'}, {L"&gt;", L'>'}, {L"&apos;", L'\''}, {L"&quot;", L'"'}};
    size_t left = end - s;
    for (const auto& n : kNamed) {
        size_t len = wcslen(n.name);
        if (left >= len && wcsncmp(s, n.name, len) == 0) {
            out += n.c;
            return len;
        }
    }
    if (left < 4 || s[1] != L'#')
        return 0;
    bool hex = s[2] == L'x';
    const wchar_t* p = s + (hex ? 3 : 2);
    unsigned long cp = 0;
    int digits = 0;
    for (; p < end && digits < 8; ++p, ++digits) {
        wchar_t c = *p;
        unsigned v;
        if (c >= L'0' && c <= L'9')
            v = c - L'0';
        else if (hex && c >= L'a' && c <= L'f')
            v = c - L'a' + 10;
        else if (hex && c >= L'A' && c <= L'F')
            v = c - L'A' + 10;
        else
            break;
        cp = cp * (hex ? 16 : 10) + v;
    }
    if (digits == 0 || digits > 7 || p == end || *p != L';')
        return 0;
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    appendCodePoint(out, cp);
    return p + 1 - s;
}

void appendDecoded(std::wstring& out, const wchar_t* s, const wchar_t* end) {
    while (s < end) {
        const wchar_t* amp = s;
        while (amp < end && *amp != L'&')
            ++amp;
        out.append(s, amp);
        if (amp == end)
            return;
        size_t len = decodeReference(amp, end, out);
        if (len == 0) {
            out += L'&';
            len = 1;
        }
        s = amp + len;
    }
}

}  // namespace

bool XmlParser::parse(std::wstring_view text) {
    text_ = text;
    pos_ = 0;
    root_.reset();
    open_.clear();
    error_.clear();
    if (text_.empty())
        return fail(L"Empty document");
    while (pos_ < text_.size()) {
        if (text_[pos_] == L'<') {
            if (!parseMarkup())
                return false;
        } else {
            parseText();
        }
    }
    if (!open_.empty()) {
        const Open& o = open_.back();
        return fail(L"Element '%s' at offset %d not ended", o.element->name().c_str(), static_cast<int>(o.offset));
    }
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
    if (c == L'?')
        return skipPast(L"?>", start + 2, L"Processing instruction");
    if (c != L'!') {
        if (!isNameStart(c))
            return fail(L"Incorrect %s at offset %d", L"tag name character", static_cast<int>(start + 1));
        return parseStartTag();
    }
    if (startsWith(L"<!--"))
        return skipPast(L"-->", start + 4, L"Comment");
    if (startsWith(L"<!-"))
        return fail(L"Incorrect %s at offset %d", L"comment tag", static_cast<int>(start));
    if (startsWith(L"<![CDATA[")) {
        size_t body = start + 9;
        if (!skipPast(L"]]>", body, L"CDATA Section"))
            return false;
        if (!open_.empty() && open_.back().collectText)
            open_.back().element->appendText(text_.substr(body, pos_ - 3 - body));
        return true;
    }
    if (startsWith(L"<!DOCTYPE"))
        return skipDoctype();
    return fail(L"Incorrect %s at offset %d", L"! tag", static_cast<int>(start));
}

bool XmlParser::parseStartTag() {
    size_t start = pos_;
    size_t end = start + 1;
    while (end < text_.size() && !endsName(text_[end]))
        ++end;
    auto element = std::make_unique<XmlElement>(std::wstring(text_.substr(start + 1, end - start - 1)));
    pos_ = end;
    bool empty = false;
    if (!parseAttributes(*element, start, empty))
        return false;

    XmlElement* added = element.get();
    if (open_.empty()) {
        if (root_)
            return fail(L"Root element has sibling");
        root_ = std::move(element);
    } else {
        Open& parent = open_.back();
        parent.element->setText(std::wstring());
        parent.collectText = false;
        parent.element->addChild(std::move(element));
    }
    if (!empty)
        open_.push_back(Open{added, start, open_.size() > 0});
    return true;
}

// The attributes are read first and stored after the tag is complete, so
// that the element allocates their room once.
bool XmlParser::parseAttributes(XmlElement& element, size_t tagOffset, bool& empty) {
    const size_t n = text_.size();
    raw_.clear();
    size_t chars = 0;
    for (;;) {
        while (pos_ < n && isBlank(text_[pos_]))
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
            storeAttributes(element, chars);
            return true;
        }
        size_t nameStart = pos_;
        while (pos_ < n && !endsName(text_[pos_]))
            ++pos_;
        std::wstring_view name = text_.substr(nameStart, pos_ - nameStart);
        while (pos_ < n && isBlank(text_[pos_]))
            ++pos_;
        if (pos_ >= n)
            break;
        if (name.empty() || text_[pos_] != L'=')
            return fail(L"Incorrect %s at offset %d", L"tag", static_cast<int>(tagOffset));
        ++pos_;
        while (pos_ < n && isBlank(text_[pos_]))
            ++pos_;
        if (pos_ >= n)
            break;
        wchar_t quote = text_[pos_];
        if (quote != L'"' && quote != L'\'')
            return fail(L"Incorrect %s at offset %d", L"tag", static_cast<int>(tagOffset));
        size_t close = text_.find(quote, pos_ + 1);
        if (close == std::wstring_view::npos)
            break;
        raw_.push_back(RawAttribute{name, text_.substr(pos_ + 1, close - pos_ - 1)});
        chars += name.size() + close - pos_ - 1;
        pos_ = close + 1;
    }
    return fail(L"%s at offset %d unterminated", L"Element tag", static_cast<int>(tagOffset));
}

void XmlParser::storeAttributes(XmlElement& element, size_t chars) {
    element.reserveAttributes(raw_.size(), chars);
    for (const RawAttribute& a : raw_) {
        if (a.value.find(L'&') == std::wstring_view::npos) {
            element.setAttribute(a.name, a.value);
        } else {
            decoded_.clear();
            appendDecoded(decoded_, a.value.data(), a.value.data() + a.value.size());
            element.setAttribute(a.name, decoded_);
        }
    }
}

bool XmlParser::parseEndTag() {
    size_t start = pos_;
    size_t close = text_.find(L'>', start + 2);
    if (close == std::wstring_view::npos)
        return fail(L"%s at offset %d unterminated", L"Element end tag", static_cast<int>(start));
    std::wstring_view name = text_.substr(start + 2, close - start - 2);
    while (!name.empty() && isBlank(name.back()))
        name.remove_suffix(1);
    pos_ = close + 1;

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

bool XmlParser::skipPast(const wchar_t* terminator, size_t from, const wchar_t* what) {
    size_t at = text_.find(terminator, from);
    if (at == std::wstring_view::npos)
        return fail(L"%s at offset %d unterminated", what, static_cast<int>(pos_));
    pos_ = at + wcslen(terminator);
    return true;
}

// The internal subset may hold markup declarations with quoted text and
// comments; the declaration ends at the first '>' outside all of them.
bool XmlParser::skipDoctype() {
    size_t start = pos_;
    const size_t n = text_.size();
    int depth = 0;
    for (size_t i = start + 9; i < n; ++i) {
        wchar_t c = text_[i];
        if (c == L'"' || c == L'\'') {
            size_t close = text_.find(c, i + 1);
            if (close == std::wstring_view::npos)
                break;
            i = close;
        } else if (c == L'<' && text_.compare(i, 4, L"<!--") == 0) {
            size_t close = text_.find(L"-->", i + 4);
            if (close == std::wstring_view::npos)
                break;
            i = close + 2;
        } else if (c == L'[') {
            ++depth;
        } else if (c == L']') {
            --depth;
        } else if (c == L'>' && depth <= 0) {
            pos_ = i + 1;
            return true;
        }
    }
    return fail(L"%s at offset %d unterminated", L"Doctype", static_cast<int>(start));
}

void XmlParser::parseText() {
    size_t end = text_.find(L'<', pos_);
    if (end == std::wstring_view::npos)
        end = text_.size();
    if (!open_.empty() && open_.back().collectText) {
        decoded_.clear();
        appendDecoded(decoded_, text_.data() + pos_, text_.data() + end);
        open_.back().element->appendText(decoded_);
    }
    pos_ = end;
}

bool XmlParser::startsWith(const wchar_t* prefix) const {
    return text_.compare(pos_, wcslen(prefix), prefix) == 0;
}

bool XmlParser::fail(const wchar_t* format, ...) {
    wchar_t buffer[512];
    va_list args;
    va_start(args, format);
    int n = _vsnwprintf(buffer, 511, format, args);
    va_end(args);
    buffer[n < 0 ? 511 : n] = L'\0';
    error_ = buffer;
    return false;
}

}  // namespace utility
