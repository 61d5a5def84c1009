#pragma once

#include <string>
#include <utility>
#include <vector>

namespace windowkit {

// One element of a layout file. Text content is not kept: layouts carry
// everything in attributes.
struct CMarkupNode {
    std::wstring name;
    std::vector<std::pair<std::wstring, std::wstring>> attributes;
    std::vector<CMarkupNode> children;

    // Null when the attribute is absent.
    const std::wstring* GetAttribute(const wchar_t* attrName) const;
};

// A small reader for the XML subset layouts use: UTF-8 (with or without a
// byte-order mark), declarations, comments, elements, quoted attributes and
// the five named entities plus numeric character references.
class CMarkup {
public:
    bool Load(const std::string& utf8);
    const CMarkupNode& GetRoot() const { return m_root; }
    // Why the last Load failed, with the byte offset.
    const std::wstring& GetLastError() const { return m_error; }

private:
    bool parseElement(CMarkupNode& node);
    bool parseAttributes(CMarkupNode& node, bool& selfClosed);
    bool parseName(std::string& out);
    bool skipMisc();
    bool decode(const std::string& raw, std::wstring& out);
    bool fail(const wchar_t* what);
    void skipBlanks();

    std::string m_text;
    size_t m_pos = 0;
    CMarkupNode m_root;
    std::wstring m_error;
};

}  // namespace windowkit
