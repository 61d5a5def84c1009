#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace utility {

// One element of an XmlDocument: a name, attributes in insertion order, text
// and owned children. Destroying an element destroys its subtree.
class XmlElement {
public:
    explicit XmlElement(std::wstring name);
    XmlElement(const XmlElement&) = delete;
    XmlElement& operator=(const XmlElement&) = delete;

    const std::wstring& name() const { return name_; }
    const std::wstring& text() const { return text_; }
    void setText(std::wstring text) { text_ = std::move(text); }
    void appendText(std::wstring_view more) { text_.append(more); }

    // Replaces the value of an attribute of that exact name in place, or
    // appends the pair.
    void setAttribute(std::wstring_view name, std::wstring_view value);
    // Empty when the element has no such attribute. The view is valid until
    // the element's attributes change and is followed by a zero, so its
    // data() can go to C functions such as _wtoi.
    std::wstring_view attribute(std::wstring_view name) const;
    int attributeCount() const { return static_cast<int>(slots_.size()); }
    // For an index in 0 .. attributeCount() - 1; same lifetime as attribute().
    std::wstring_view attributeName(int index) const;
    std::wstring_view attributeValue(int index) const;
    // Makes room for count more attributes of chars characters in all, so
    // that adding them allocates once.
    void reserveAttributes(size_t count, size_t chars);

    // Null for an index outside 0 .. childCount() - 1.
    XmlElement* child(int index) const;
    int childCount() const { return static_cast<int>(children_.size()); }
    // Takes ownership and answers the child.
    XmlElement* addChild(std::unique_ptr<XmlElement> child);

private:
    // Where one attribute's name sits in attributeText_; its value follows
    // the name's terminating zero.
    struct Slot {
        size_t name;
        size_t nameLength;
        size_t valueLength;
    };

    int find(std::wstring_view name) const;
    bool holds(std::wstring_view text) const;

    std::wstring name_;
    std::wstring text_;
    // Every attribute as name, zero, value, zero, in order: one allocation
    // for all of them instead of two strings each (the game list has twelve
    // per element, ten thousand elements).
    std::wstring attributeText_;
    std::vector<Slot> slots_;
    std::vector<std::unique_ptr<XmlElement>> children_;
};

}  // namespace utility
