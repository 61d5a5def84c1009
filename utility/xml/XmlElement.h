#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace utility {

// One element of an XmlDocument: a name, attributes in insertion order, text
// and owned children. Destroying an element destroys its subtree.
//
// Elements read from a file refer to its decoded text for their attributes
// (the root element keeps that text) and copy them only when one changes, so
// that loading a large list does not copy every value a second time.
class XmlElement {
public:
    using Attribute = std::pair<std::wstring_view, std::wstring_view>;

    explicit XmlElement(std::wstring name);
    ~XmlElement();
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

    // Null for an index outside 0 .. childCount() - 1.
    XmlElement* child(int index) const;
    int childCount() const { return static_cast<int>(children_.size()); }
    // Takes ownership and answers the child.
    XmlElement* addChild(std::unique_ptr<XmlElement> child);

private:
    // The parser stores attributes read in place.
    friend class XmlParser;

    // Where one attribute's name and value sit from base(); each is followed
    // by a zero.
    struct Slot {
        size_t name;
        size_t nameLength;
        size_t value;
        size_t valueLength;
    };

    const wchar_t* base() const { return borrowed_ ? borrowed_ : attributeText_.data(); }
    int find(std::wstring_view name) const;
    bool holds(std::wstring_view text) const;
    void copyBorrowedAttributes();

    std::wstring name_;
    std::wstring text_;
    // The attributes this element owns, as name, zero, value, zero, in
    // order: one allocation for all of them instead of two strings each.
    std::wstring attributeText_;
    // Or, for an element read from a file and not changed since, the text
    // the slots point into (kept by the root's source_).
    const wchar_t* borrowed_ = nullptr;
    std::vector<Slot> slots_;
    std::vector<std::unique_ptr<XmlElement>> children_;
    // The root of a tree read from a file keeps the text it was read from.
    std::unique_ptr<wchar_t[]> source_;
};

}  // namespace utility
