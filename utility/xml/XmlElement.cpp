#include "utility/xml/XmlElement.h"

#include <functional>
#include <utility>

namespace utility {

XmlElement::XmlElement(std::wstring name) : name_(std::move(name)) {}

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

void XmlElement::setAttribute(std::wstring_view name, std::wstring_view value) {
    if (holds(name) || holds(value)) {
        std::wstring nameCopy(name), valueCopy(value);
        setAttribute(nameCopy, valueCopy);
        return;
    }
    int found = find(name);
    if (found >= 0) {
        Slot& s = slots_[found];
        attributeText_.replace(s.name + s.nameLength + 1, s.valueLength, value);
        // Later attributes move by the difference (unsigned arithmetic wraps
        // back when the value got shorter).
        for (size_t i = found + 1; i < slots_.size(); ++i)
            slots_[i].name += value.size() - s.valueLength;
        s.valueLength = value.size();
        return;
    }
    slots_.push_back(Slot{attributeText_.size(), name.size(), value.size()});
    attributeText_.append(name).append(1, L'\0').append(value).append(1, L'\0');
}

std::wstring_view XmlElement::attribute(std::wstring_view name) const {
    int found = find(name);
    return found < 0 ? std::wstring_view(L"", 0) : attributeValue(found);
}

std::wstring_view XmlElement::attributeName(int index) const {
    const Slot& s = slots_[index];
    return std::wstring_view(attributeText_.data() + s.name, s.nameLength);
}

std::wstring_view XmlElement::attributeValue(int index) const {
    const Slot& s = slots_[index];
    return std::wstring_view(attributeText_.data() + s.name + s.nameLength + 1, s.valueLength);
}

void XmlElement::reserveAttributes(size_t count, size_t chars) {
    slots_.reserve(slots_.size() + count);
    attributeText_.reserve(attributeText_.size() + chars + 2 * count);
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
