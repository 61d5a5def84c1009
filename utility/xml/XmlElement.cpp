#include "utility/xml/XmlElement.h"

#include <functional>

namespace utility {

XmlElement::XmlElement(std::wstring name) : name_(std::move(name)) {}

// The subtree is freed from a list rather than by each child's destructor in
// turn, so a tree of any depth never runs out of stack.
XmlElement::~XmlElement() {
    std::vector<std::unique_ptr<XmlElement>> pending = std::move(children_);
    while (!pending.empty()) {
        std::unique_ptr<XmlElement> element = std::move(pending.back());
        pending.pop_back();
        for (std::unique_ptr<XmlElement>& child : element->children_)
            pending.push_back(std::move(child));
        element->children_.clear();
    }
}

int XmlElement::find(std::wstring_view name) const {
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (attributeName(static_cast<int>(i)) == name)
            return static_cast<int>(i);
    }
    return -1;
}

// True when text points into this element's own attributes, which growing
// them would move.
bool XmlElement::holds(std::wstring_view text) const {
    std::less_equal<const wchar_t*> le;
    const wchar_t* begin = attributeText_.data();
    return le(begin, text.data()) && le(text.data(), begin + attributeText_.size());
}

// Before the first change to attributes read in place: they move into the
// element's own storage, in the same order.
void XmlElement::copyBorrowedAttributes() {
    size_t chars = 0;
    for (const Slot& s : slots_)
        chars += s.nameLength + s.valueLength + 2;
    std::wstring own;
    own.reserve(chars);
    for (Slot& s : slots_) {
        const size_t name = own.size();
        own.append(borrowed_ + s.name, s.nameLength).append(1, L'\0');
        own.append(borrowed_ + s.value, s.valueLength).append(1, L'\0');
        s.name = name;
        s.value = name + s.nameLength + 1;
    }
    attributeText_ = std::move(own);
    borrowed_ = nullptr;
}

void XmlElement::setAttribute(std::wstring_view name, std::wstring_view value) {
    // A name or value read in place stays where it is (the root keeps the
    // text), so it needs no copy here.
    if (borrowed_)
        copyBorrowedAttributes();
    if (holds(name) || holds(value)) {
        std::wstring nameCopy(name), valueCopy(value);
        setAttribute(nameCopy, valueCopy);
        return;
    }
    int found = find(name);
    if (found >= 0) {
        Slot& s = slots_[found];
        attributeText_.replace(s.value, s.valueLength, value);
        // Later attributes move by the difference (unsigned arithmetic wraps
        // back when the value got shorter).
        const size_t shift = value.size() - s.valueLength;
        for (size_t i = found + 1; i < slots_.size(); ++i) {
            slots_[i].name += shift;
            slots_[i].value += shift;
        }
        s.valueLength = value.size();
        return;
    }
    const size_t at = attributeText_.size();
    slots_.push_back(Slot{at, name.size(), at + name.size() + 1, value.size()});
    attributeText_.append(name).append(1, L'\0').append(value).append(1, L'\0');
}

std::wstring_view XmlElement::attribute(std::wstring_view name) const {
    int found = find(name);
    return found < 0 ? std::wstring_view(L"", 0) : attributeValue(found);
}

std::wstring_view XmlElement::attributeName(int index) const {
    const Slot& s = slots_[index];
    return std::wstring_view(base() + s.name, s.nameLength);
}

std::wstring_view XmlElement::attributeValue(int index) const {
    const Slot& s = slots_[index];
    return std::wstring_view(base() + s.value, s.valueLength);
}

XmlElement* XmlElement::child(int index) const {
    if (index < 0 || index >= childCount())
        return nullptr;
    return children_[index].get();
}

XmlElement* XmlElement::addChild(std::unique_ptr<XmlElement> child) {
    children_.push_back(std::move(child));
    return children_.back().get();
}

}  // namespace utility
