/*
 * Turns UTF-8 layout XML into a tree of CMarkupNode by recursive descent. Load copies the text and
 * resets the state that the parsing methods share: the text, the cursor m_pos and m_error. Each
 * method starts at the cursor and moves it past what it consumed, so the order of calls follows
 * the grammar. A false result means that fail has already stored the message, and callers just
 * pass it up. Names and values stay UTF-8 while parsed and become wide text when stored in a node.
 */
#include "windowkit/UIMarkup.h"

#include <windows.h>

#include <string_view>

#include "utility/xml/XmlSyntax.h"

namespace windowkit {

namespace {

std::wstring fromUtf8(const std::string& text) {
    // MultiByteToWideChar treats a zero length as an error, so empty text never reaches it.
    if (text.empty())
        return std::wstring();
    // The first call only measures. As the length is passed explicitly, n counts no terminator and
    // matches the string's size exactly.
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
    return out;
}

}  // namespace

// The first match wins when an attribute is repeated. The pointer refers into this node, so it
// lasts only while the attribute list is unchanged.
const std::wstring* CMarkupNode::GetAttribute(const wchar_t* attrName) const {
    for (const auto& a : attributes) {
        if (a.first == attrName)
            return &a.second;
    }
    return nullptr;
}

bool CMarkup::Load(const std::string& utf8) {
    m_text = utf8;
    m_pos = 0;
    // The tree is built in place, so a failed load leaves here whatever was read before the error.
    m_root = CMarkupNode();
    m_error.clear();
    if (m_text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        m_pos = 3;
    if (!skipMisc())
        return false;
    if (m_pos >= m_text.size() || m_text[m_pos] != '<')
        return fail(L"no root element");
    if (!parseElement(m_root))
        return false;
    if (!skipMisc())
        return false;
    // A second element after a 4-byte root stops here, with offset 4 in the message.
    if (m_pos != m_text.size())
        return fail(L"content after the root element");
    return true;
}

void CMarkup::skipBlanks() {
    // The cast matters: isspace is undefined for negative values, which UTF-8 bytes above 0x7F
    // give where char is signed.
    while (m_pos < m_text.size() && isspace(static_cast<unsigned char>(m_text[m_pos])))
        ++m_pos;
}

// Blanks, comments and declarations between elements. Layouts have no use
// for a document type's internal subset or CDATA, so every other "<!" runs
// to its first '>'.
bool CMarkup::skipMisc() {
    namespace xml = utility::xml;
    for (;;) {
        skipBlanks();
        const std::string_view text(m_text);
        if (text.compare(m_pos, 2, "<?") != 0 && text.compare(m_pos, 2, "<!") != 0)
            return true;
        xml::Markup kind = xml::markupAt(text, m_pos);
        if (kind != xml::Markup::Comment && kind != xml::Markup::Instruction)
            kind = xml::Markup::Declaration;
        const size_t end = xml::markupEnd(text, m_pos, kind);
        // The cursor still stands on the opening '<', so the error points at the start of the
        // unclosed construct.
        if (end == std::string_view::npos)
            return fail(kind == xml::Markup::Comment ? L"unterminated comment" : L"unterminated declaration");
        m_pos = end;
    }
}

bool CMarkup::parseName(std::string& out) {
    const size_t start = m_pos;
    const char* data = m_text.data();
    m_pos = utility::xml::nameEnd(data + start, data + m_text.size(), true) - data;
    if (m_pos == start)
        return fail(L"name expected");
    out = m_text.substr(start, m_pos - start);
    return true;
}

// Expects the cursor on '<' and leaves it just past the element's end.
bool CMarkup::parseElement(CMarkupNode& node) {
    ++m_pos;  // '<'
    // Kept in UTF-8 so that the closing tag can be compared byte for byte, case included.
    std::string name;
    if (!parseName(name))
        return false;
    node.name = fromUtf8(name);
    bool selfClosed = false;
    if (!parseAttributes(node, selfClosed))
        return false;
    if (selfClosed)
        return true;
    for (;;) {
        // Character data between elements is skipped.
        while (m_pos < m_text.size() && m_text[m_pos] != '<')
            ++m_pos;
        if (m_pos >= m_text.size())
            return fail(L"unterminated element");
        if (m_text.compare(m_pos, 4, "<!--") == 0 || m_text.compare(m_pos, 2, "<?") == 0) {
            // Also takes the blanks and any further comments or declarations that follow directly.
            if (!skipMisc())
                return false;
            continue;
        }
        if (m_text.compare(m_pos, 2, "</") == 0) {
            m_pos += 2;
            std::string closing;
            if (!parseName(closing))
                return false;
            if (closing != name)
                return fail(L"mismatched closing tag");
            skipBlanks();
            if (m_pos >= m_text.size() || m_text[m_pos] != '>')
                return fail(L"'>' expected");
            ++m_pos;
            return true;
        }
        // The child is filled in place. The reference stays valid because the recursion adds only
        // to the child's own list, not to this one.
        node.children.emplace_back();
        if (!parseElement(node.children.back()))
            return false;
    }
}

bool CMarkup::parseAttributes(CMarkupNode& node, bool& selfClosed) {
    // Blanks between attributes are optional, since a name may start right after the previous
    // closing quote.
    for (;;) {
        skipBlanks();
        if (m_pos >= m_text.size())
            return fail(L"unterminated tag");
        if (m_text[m_pos] == '>') {
            ++m_pos;
            return true;
        }
        if (m_text.compare(m_pos, 2, "/>") == 0) {
            m_pos += 2;
            selfClosed = true;
            return true;
        }
        std::string attrName;
        if (!parseName(attrName))
            return false;
        skipBlanks();
        if (m_pos >= m_text.size() || m_text[m_pos] != '=')
            return fail(L"'=' expected");
        ++m_pos;
        skipBlanks();
        if (m_pos >= m_text.size() || (m_text[m_pos] != '"' && m_text[m_pos] != '\''))
            return fail(L"quoted value expected");
        const char quote = m_text[m_pos++];
        // Only the same kind of quote ends the value, so the other kind and '>' may appear inside
        // it.
        const size_t end = m_text.find(quote, m_pos);
        if (end == std::string::npos)
            return fail(L"unterminated value");
        std::wstring value;
        // The cursor moves on only after decoding, so a bad reference is reported at the value's
        // first byte.
        if (!decode(m_text.substr(m_pos, end - m_pos), value))
            return false;
        m_pos = end + 1;
        node.attributes.emplace_back(fromUtf8(attrName), value);
    }
}

bool CMarkup::decode(const std::string& raw, std::wstring& out) {
    namespace xml = utility::xml;
    // References become UTF-8 so the whole value converts once.
    std::string plain;
    plain.reserve(raw.size());
    // For example, "A&amp;B" becomes "A&B". On failure the partial text is dropped and out stays
    // untouched.
    switch (xml::appendDecoded(plain, raw.data(), raw.data() + raw.size(), true)) {
    case xml::Reference::Ok:
        break;
    case xml::Reference::Unterminated:
        return fail(L"unterminated entity");
    case xml::Reference::UnknownEntity:
        return fail(L"unknown entity");
    case xml::Reference::BadNumber:
        return fail(L"bad character reference");
    }
    out = fromUtf8(plain);
    return true;
}

bool CMarkup::fail(const wchar_t* what) {
    // The offset counts bytes from the start of the input, a byte order mark included, not
    // characters.
    m_error = std::wstring(what) + L" at offset " + std::to_wstring(m_pos);
    return false;
}

}  // namespace windowkit
