#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The pieces of XML both of our readers tokenize the same way: references,
// names, comments and declarations. The game list reads decoded UTF-16 text
// and forgives what it can; the window kit reads UTF-8 bytes and rejects
// anything a layout should not hold (strict).
namespace utility::xml {

enum class Reference {
    Ok,
    Unterminated,  // no ';' follows
    UnknownEntity,
    BadNumber,
};

inline void appendCodePoint(std::wstring& out, unsigned long cp) {
    if (cp > 0xFFFF) {
        cp -= 0x10000;
        out += static_cast<wchar_t>(0xD800 + (cp >> 10));
        out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
    } else {
        out += static_cast<wchar_t>(cp);
    }
}

inline void appendCodePoint(std::string& out, unsigned long cp) {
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

// Reads the reference at s (which points at '&'): one of the five named
// entities or a numeric reference naming a character. The lenient form takes
// at most seven digits and a lower-case "x"; the strict one any number of
// digits, either "x", and never character 0.
template <typename Ch>
Reference readReference(const Ch* s, const Ch* end, bool strict, unsigned long& cp, size_t& length) {
    static const struct {
        const char* name;
        char c;
    } kNamed[] = {{"lt;", '<'}, {"amp;", '&'}, {"gt;", '>'}, {"apos;", '\''}, {"quot;", '"'}};
    const size_t left = end - s - 1;
    for (const auto& n : kNamed) {
        size_t i = 0;
        while (n.name[i] != 0 && i < left && s[1 + i] == static_cast<Ch>(n.name[i]))
            ++i;
        if (n.name[i] == 0) {
            cp = static_cast<unsigned char>(n.c);
            length = i + 1;
            return Reference::Ok;
        }
    }
    if (left >= 3 && s[1] == Ch('#')) {
        const bool hex = s[2] == Ch('x') || (strict && s[2] == Ch('X'));
        const Ch* p = s + (hex ? 3 : 2);
        unsigned long value = 0;
        size_t digits = 0;
        for (; p < end; ++p, ++digits) {
            const Ch c = *p;
            unsigned v;
            if (c >= Ch('0') && c <= Ch('9'))
                v = c - Ch('0');
            else if (hex && c >= Ch('a') && c <= Ch('f'))
                v = c - Ch('a') + 10;
            else if (hex && c >= Ch('A') && c <= Ch('F'))
                v = c - Ch('A') + 10;
            else
                break;
            // Saturate past the last character so long runs cannot wrap.
            value = value > 0x10FFFF ? value : value * (hex ? 16 : 10) + v;
        }
        const bool named = digits > 0 && (strict || digits <= 7) && p < end && *p == Ch(';');
        if (named && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF) && (!strict || value != 0)) {
            cp = value;
            length = p + 1 - s;
            return Reference::Ok;
        }
    }
    if (!strict)
        return Reference::UnknownEntity;
    if (std::basic_string_view<Ch>(s, end - s).find(Ch(';')) == std::basic_string_view<Ch>::npos)
        return Reference::Unterminated;
    return s[1] == Ch('#') ? Reference::BadNumber : Reference::UnknownEntity;
}

// Appends [s, end) to out with its references decoded. Leniently an
// ampersand that starts no reference stays as it is; strictly the first one
// ends the work and says why.
template <typename Ch>
Reference appendDecoded(std::basic_string<Ch>& out, const Ch* s, const Ch* end, bool strict) {
    while (s < end) {
        const Ch* amp = s;
        while (amp < end && *amp != Ch('&'))
            ++amp;
        out.append(s, amp);
        if (amp == end)
            break;
        unsigned long cp = 0;
        size_t length = 1;
        const Reference r = readReference(amp, end, strict, cp, length);
        if (r == Reference::Ok)
            appendCodePoint(out, cp);
        else if (strict)
            return r;
        else
            out += Ch('&');
        s = amp + length;
    }
    return Reference::Ok;
}

template <typename Ch>
bool isBlank(Ch c) {
    return c == Ch(' ') || c == Ch('\t') || c == Ch('\r') || c == Ch('\n');
}

// Where the name starting at s ends. Leniently a name runs to the next blank
// or markup character; strictly it holds letters, digits, "_-.:" and
// anything beyond ASCII.
template <typename Ch>
const Ch* nameEnd(const Ch* s, const Ch* end, bool strict) {
    for (; s < end; ++s) {
        const Ch c = *s;
        if (strict) {
            const bool ok = (c >= Ch('a') && c <= Ch('z')) || (c >= Ch('A') && c <= Ch('Z')) ||
                            (c >= Ch('0') && c <= Ch('9')) || c == Ch('_') || c == Ch('-') || c == Ch('.') ||
                            c == Ch(':') || static_cast<unsigned long>(c) >= 0x80;
            if (!ok)
                break;
        } else if (isBlank(c) || c == Ch(0) || c == Ch('/') || c == Ch('>') || c == Ch('=') || c == Ch('<') || c == Ch('"') ||
                   c == Ch('\'')) {
            break;
        }
    }
    return s;
}

enum class Markup {
    Element,
    Comment,      // <!-- -->
    Instruction,  // <? ?>, the XML declaration too
    Cdata,        // <![CDATA[ ]]>
    Doctype,      // <!DOCTYPE >
    Declaration,  // any other <! >
};

// What the markup at pos (a '<') is.
template <typename Ch>
Markup markupAt(std::basic_string_view<Ch> text, size_t pos) {
    auto at = [&](const char* prefix) {
        for (size_t i = 0; prefix[i] != 0; ++i) {
            if (pos + i >= text.size() || text[pos + i] != static_cast<Ch>(prefix[i]))
                return false;
        }
        return true;
    };
    if (at("<?"))
        return Markup::Instruction;
    if (!at("<!"))
        return Markup::Element;
    if (at("<!--"))
        return Markup::Comment;
    if (at("<![CDATA["))
        return Markup::Cdata;
    if (at("<!DOCTYPE"))
        return Markup::Doctype;
    return Markup::Declaration;
}

// Where the comment, instruction, CDATA section or declaration at pos ends
// (just past it), or npos when it is unterminated. A document type's internal
// subset may hold markup declarations with quoted text and comments, so it
// ends at the first '>' outside all of them; a reader that allows no internal
// subset asks for the end of a plain declaration instead.
template <typename Ch>
size_t markupEnd(std::basic_string_view<Ch> text, size_t pos, Markup kind) {
    using View = std::basic_string_view<Ch>;
    auto past = [&](const Ch* terminator, size_t from) {
        const size_t at = text.find(terminator, from);
        return at == View::npos ? at : at + View(terminator).size();
    };
    static const Ch kComment[] = {'-', '-', '>', 0};
    static const Ch kInstruction[] = {'?', '>', 0};
    static const Ch kCdata[] = {']', ']', '>', 0};
    static const Ch kClose[] = {'>', 0};
    switch (kind) {
    case Markup::Comment:
        return past(kComment, pos + 4);
    case Markup::Instruction:
        return past(kInstruction, pos + 2);
    case Markup::Cdata:
        return past(kCdata, pos + 9);
    case Markup::Doctype:
        break;
    case Markup::Declaration:
        return past(kClose, pos + 2);
    case Markup::Element:
        return View::npos;
    }
    int depth = 0;
    for (size_t i = pos + 9; i < text.size(); ++i) {
        const Ch c = text[i];
        if (c == Ch('"') || c == Ch('\'')) {
            i = text.find(c, i + 1);
            if (i == View::npos)
                break;
        } else if (c == Ch('<') && markupAt(text, i) == Markup::Comment) {
            i = past(kComment, i + 4);
            if (i == View::npos)
                break;
            --i;
        } else if (c == Ch('[')) {
            ++depth;
        } else if (c == Ch(']')) {
            --depth;
        } else if (c == Ch('>') && depth <= 0) {
            return i + 1;
        }
    }
    return View::npos;
}

}  // namespace utility::xml
