#include "windowkit/UIMarkup.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace windowkit {

namespace {

bool isNameChar(char c) {
    return isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ':' ||
           (static_cast<unsigned char>(c) >= 0x80);
}

std::wstring fromUtf8(const std::string& text) {
    if (text.empty())
        return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
    return out;
}

}  // namespace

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
    if (m_pos != m_text.size())
        return fail(L"content after the root element");
    return true;
}

void CMarkup::skipBlanks() {
    while (m_pos < m_text.size() && isspace(static_cast<unsigned char>(m_text[m_pos])))
        ++m_pos;
}

// Blanks, comments and declarations between elements.
bool CMarkup::skipMisc() {
    for (;;) {
        skipBlanks();
        if (m_text.compare(m_pos, 4, "<!--") == 0) {
            const size_t end = m_text.find("-->", m_pos + 4);
            if (end == std::string::npos)
                return fail(L"unterminated comment");
            m_pos = end + 3;
        } else if (m_text.compare(m_pos, 2, "<?") == 0) {
            const size_t end = m_text.find("?>", m_pos + 2);
            if (end == std::string::npos)
                return fail(L"unterminated declaration");
            m_pos = end + 2;
        } else if (m_text.compare(m_pos, 2, "<!") == 0) {
            const size_t end = m_text.find('>', m_pos + 2);
            if (end == std::string::npos)
                return fail(L"unterminated declaration");
            m_pos = end + 1;
        } else {
            return true;
        }
    }
}

bool CMarkup::parseName(std::string& out) {
    const size_t start = m_pos;
    while (m_pos < m_text.size() && isNameChar(m_text[m_pos]))
        ++m_pos;
    if (m_pos == start)
        return fail(L"name expected");
    out = m_text.substr(start, m_pos - start);
    return true;
}

bool CMarkup::parseElement(CMarkupNode& node) {
    ++m_pos;  // '<'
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
        node.children.emplace_back();
        if (!parseElement(node.children.back()))
            return false;
    }
}

bool CMarkup::parseAttributes(CMarkupNode& node, bool& selfClosed) {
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
        const size_t end = m_text.find(quote, m_pos);
        if (end == std::string::npos)
            return fail(L"unterminated value");
        std::wstring value;
        if (!decode(m_text.substr(m_pos, end - m_pos), value))
            return false;
        m_pos = end + 1;
        node.attributes.emplace_back(fromUtf8(attrName), value);
    }
}

bool CMarkup::decode(const std::string& raw, std::wstring& out) {
    std::string plain;
    plain.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '&') {
            plain += raw[i];
            continue;
        }
        const size_t semi = raw.find(';', i);
        if (semi == std::string::npos)
            return fail(L"unterminated entity");
        const std::string ent = raw.substr(i + 1, semi - i - 1);
        if (ent == "lt") plain += '<';
        else if (ent == "gt") plain += '>';
        else if (ent == "amp") plain += '&';
        else if (ent == "quot") plain += '"';
        else if (ent == "apos") plain += '\'';
        else if (!ent.empty() && ent[0] == '#') {
            const bool hex = ent.size() > 1 && (ent[1] == 'x' || ent[1] == 'X');
            char* end = nullptr;
            const char* digits = ent.c_str() + (hex ? 2 : 1);
            const unsigned long cp = strtoul(digits, &end, hex ? 16 : 10);
            if (*end != 0 || end == digits || cp == 0 || cp > 0x10FFFF)
                return fail(L"bad character reference");
            // Encode the code point as UTF-8 so the whole value converts once.
            if (cp < 0x80) {
                plain += static_cast<char>(cp);
            } else if (cp < 0x800) {
                plain += static_cast<char>(0xC0 | (cp >> 6));
                plain += static_cast<char>(0x80 | (cp & 0x3F));
            } else if (cp < 0x10000) {
                plain += static_cast<char>(0xE0 | (cp >> 12));
                plain += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                plain += static_cast<char>(0x80 | (cp & 0x3F));
            } else {
                plain += static_cast<char>(0xF0 | (cp >> 18));
                plain += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
                plain += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                plain += static_cast<char>(0x80 | (cp & 0x3F));
            }
        } else {
            return fail(L"unknown entity");
        }
        i = semi;
    }
    out = fromUtf8(plain);
    return true;
}

bool CMarkup::fail(const wchar_t* what) {
    m_error = std::wstring(what) + L" at offset " + std::to_wstring(m_pos);
    return false;
}

}  // namespace windowkit
