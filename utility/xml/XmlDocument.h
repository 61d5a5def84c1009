#pragma once

#include <memory>
#include <string>

#include "utility/xml/XmlElement.h"

namespace utility {

// A small XML file: one owned element tree, read from and written to UTF-8
// without byte-order mark, one element per CR LF line.
class XmlDocument {
public:
    XmlDocument() = default;
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // On success replaces the tree. On failure the document is unchanged and
    // the last error is the system's (file not readable) or
    // ERROR_INVALID_DATA (text not well-formed, diagnostic logged).
    bool loadFromFile(const std::wstring& path);
    // For a file loadFromFile rejected: takes every element whose start tag
    // came before the first error. True when there was a root element.
    bool salvageFromFile(const std::wstring& path);
    // Replaces the file atomically: readers see the old or the new document,
    // whole. False without a root or when the file cannot be written.
    bool saveToFile(const std::wstring& path) const;

    XmlElement* rootElement() const { return root_.get(); }
    void attachElement(std::unique_ptr<XmlElement> root);

    // True when the last load met bytes that are not UTF-8 and read them as
    // "?": saving the tree again would not give back the file's text.
    bool replacedBytes() const { return replacedBytes_; }

private:
    // The file decoded from UTF-8; null when it cannot be read.
    std::unique_ptr<wchar_t[]> readText(const std::wstring& path, size_t& length);

    std::unique_ptr<XmlElement> root_;
    bool replacedBytes_ = false;
};

}  // namespace utility
