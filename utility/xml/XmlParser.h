#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "utility/xml/XmlElement.h"

namespace utility {

namespace xml {
enum class Markup;
}

// Non-validating XML parser over decoded text. Keeps elements, attributes and
// the text of elements without children; skips comments, processing
// instructions and the document type declaration.
class XmlParser {
public:
    // True when the text is well-formed. Either way the tree holds every
    // element whose start tag was read before the first error, so a damaged
    // file can still give up what it holds. The text is read in place and
    // must stay valid during the call.
    bool parse(std::wstring_view text);
    std::unique_ptr<XmlElement> takeRoot() { return std::move(root_); }
    // The diagnostic of the first error; empty after a good parse.
    const std::wstring& error() const { return error_; }

private:
    struct Open {
        XmlElement* element;
        size_t offset;
        bool collectText;
    };
    struct RawAttribute {
        std::wstring_view name;
        std::wstring_view value;  // as written, references not decoded
    };

    bool parseMarkup();
    bool parseStartTag();
    bool parseEndTag();
    bool parseAttributes(XmlElement& element, size_t tagOffset, bool& empty);
    void storeAttributes(XmlElement& element, size_t chars);
    bool skipPast(xml::Markup kind, const wchar_t* what);
    void parseText();
    bool fail(const wchar_t* format, ...);
    bool startsWith(const wchar_t* prefix) const;

    std::wstring_view text_;
    size_t pos_ = 0;
    std::unique_ptr<XmlElement> root_;
    std::vector<Open> open_;
    std::wstring error_;
    // Scratch space reused for every tag and text run.
    std::vector<RawAttribute> raw_;
    std::wstring decoded_;
};

}  // namespace utility
