#include "utility/xml/XmlParser.h"

#include "utility/xml/XmlSyntax.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include <utility>

namespace utility {

namespace {

bool isNameStart(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_' || c == L':' || c >= 0x80;
}

void appendDecoded(std::wstring& out, std::wstring_view raw) {
    xml::appendDecoded(out, raw.data(), raw.data() + raw.size(), false);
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

bool XmlParser::parseStartTag() {
    size_t start = pos_;
    const wchar_t* data = text_.data();
    size_t end = xml::nameEnd(data + start + 1, data + text_.size(), false) - data;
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
            storeAttributes(element, chars);
            return true;
        }
        size_t nameStart = pos_;
        pos_ = xml::nameEnd(text_.data() + pos_, text_.data() + n, false) - text_.data();
        std::wstring_view name = text_.substr(nameStart, pos_ - nameStart);
        while (pos_ < n && xml::isBlank(text_[pos_]))
            ++pos_;
        if (pos_ >= n)
            break;
        if (name.empty() || text_[pos_] != L'=')
            return fail(L"Incorrect %s at offset %d", L"tag", static_cast<int>(tagOffset));
        ++pos_;
        while (pos_ < n && xml::isBlank(text_[pos_]))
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
            appendDecoded(decoded_, a.value);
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
    while (!name.empty() && xml::isBlank(name.back()))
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

bool XmlParser::skipPast(xml::Markup kind, const wchar_t* what) {
    size_t end = xml::markupEnd(text_, pos_, kind);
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
