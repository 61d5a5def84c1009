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
    // Deeper nesting is an error: the lists and layouts read here are a few
    // levels deep, and code that walks a tree may recurse.
    static const size_t kMaxDepth = 256;

    // True when the text (length characters) is well-formed. Either way the
    // tree holds every element whose start tag was read before the first
    // error, so a damaged file can still give up what it holds. The text is
    // read in place: attribute values are decoded where they stand and zeros
    // written after names and values, and the root keeps it, since the
    // elements' attributes refer into it.
    bool parse(std::unique_ptr<wchar_t[]> text, size_t length);
    std::unique_ptr<XmlElement> takeRoot() { return std::move(root_); }
    // The diagnostic of the first error; empty after a good parse.
    const std::wstring& error() const { return error_; }

private:
    struct Open {
        XmlElement* element;
        size_t offset;
        bool collectText;
    };

    bool parseDocument();
    bool parseMarkup();
    bool parseStartTag();
    bool parseEndTag();
    bool parseAttributes(XmlElement& element, size_t tagOffset, bool& empty);
    void storeSlot(const XmlElement::Slot& slot);
    bool skipPast(xml::Markup kind, const wchar_t* what);
    void parseText();
    bool fail(const wchar_t* format, ...);
    bool startsWith(const wchar_t* prefix) const;

    // The text being read (written to in place) and a view of it.
    std::unique_ptr<wchar_t[]> source_;
    std::wstring_view text_;
    size_t pos_ = 0;
    std::unique_ptr<XmlElement> root_;
    std::vector<Open> open_;
    std::wstring error_;
    // Scratch space reused for every tag and text run: the attributes of the
    // tag being read, and decoded text.
    std::vector<XmlElement::Slot> slots_;
    std::wstring decoded_;
};

}  // namespace utility
