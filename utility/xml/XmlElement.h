#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace utility {

// One element of an XmlDocument: a name, attributes in insertion order, text
// and owned children. Destroying an element destroys its subtree.
class XmlElement {
public:
    typedef std::pair<std::wstring, std::wstring> Attribute;

    explicit XmlElement(const std::wstring& name);
    XmlElement(const XmlElement&) = delete;
    XmlElement& operator=(const XmlElement&) = delete;

    const std::wstring& name() const { return name_; }
    const std::wstring& text() const { return text_; }
    void setText(const std::wstring& text) { text_ = text; }

    // Replaces the value of an attribute of that exact name in place, or
    // appends the pair.
    void setAttribute(std::wstring name, std::wstring value);
    // Empty when the element has no such attribute.
    std::wstring attribute(const std::wstring& name) const;
    const std::vector<Attribute>& attributes() const { return attributes_; }

    // Null for an index outside 0 .. childCount() - 1.
    XmlElement* child(int index) const;
    int childCount() const { return static_cast<int>(children_.size()); }
    // Takes ownership and answers the child.
    XmlElement* addChild(std::unique_ptr<XmlElement> child);

private:
    std::wstring name_;
    std::wstring text_;
    std::vector<Attribute> attributes_;
    std::vector<std::unique_ptr<XmlElement>> children_;
};

}  // namespace utility
