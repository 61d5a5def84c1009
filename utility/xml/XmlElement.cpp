#include "utility/xml/XmlElement.h"

#include <utility>

namespace utility {

XmlElement::XmlElement(const std::wstring& name) : name_(name) {}

void XmlElement::setAttribute(std::wstring name, std::wstring value) {
    for (Attribute& a : attributes_) {
        if (a.first == name) {
            a.second = std::move(value);
            return;
        }
    }
    attributes_.emplace_back(std::move(name), std::move(value));
}

std::wstring XmlElement::attribute(const std::wstring& name) const {
    for (const Attribute& a : attributes_) {
        if (a.first == name)
            return a.second;
    }
    return std::wstring();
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
