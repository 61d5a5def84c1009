#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "utility/xml/XmlElement.h"

namespace utility {

class atomicfile;

// Writes XML as UTF-8 to a file through a fixed buffer, one element per CR LF
// line: a large list goes out without a copy of itself in memory (on a large
// list fresh pages are what a save mostly costs). Text and attribute values
// are escaped; the file's own errors are kept by the file.
class XmlWriter {
public:
    explicit XmlWriter(atomicfile& file);
    XmlWriter(const XmlWriter&) = delete;
    XmlWriter& operator=(const XmlWriter&) = delete;

    // The XML declaration: version 1.0, UTF-8.
    void declaration();
    // Starts an element with these attributes; what follows up to
    // endElement() is its content. Without content it is written "<name/>".
    // The name must stay valid until then.
    void startElement(std::wstring_view name, std::initializer_list<XmlElement::Attribute> attributes = {});
    void endElement();
    // An element and its subtree.
    void element(const XmlElement& e);
    // Hands what is buffered to the file; call it before committing.
    void flush();

private:
    enum Escape { kNone, kText, kAttribute };

    void attribute(std::wstring_view name, std::wstring_view value);
    void closeStartTag();
    // Markup shorter than the buffer.
    void markup(std::string_view ascii);
    void text(std::wstring_view text, Escape escape);
    void ascii(char c, Escape escape);
    void makeRoom(size_t bytes);

    atomicfile& file_;
    std::unique_ptr<char[]> buffer_;
    char* p_;
    // The elements started and not ended, innermost last; whether the
    // innermost one's start tag still waits for its ">".
    std::vector<std::wstring_view> open_;
    bool startTagOpen_ = false;
};

}  // namespace utility
