#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zpaapt {

// Value types of compiled attributes and resource entries.
enum : uint8_t {
    kTypeNull = 0x00,
    kTypeReference = 0x01,
    kTypeString = 0x03,
    kTypeDynamicReference = 0x07,
    kTypeIntDec = 0x10,
    kTypeIntHex = 0x11,
    kTypeIntBoolean = 0x12,
};

// A typed value; string holds the text of string values.
struct Value {
    uint8_t type = kTypeNull;
    uint32_t data = 0;
    std::string string;
};

struct XmlAttribute {
    std::string ns;
    std::string name;
    uint32_t resourceId = 0;  // from the resource map; 0 when the name has none
    Value value;
};

struct XmlElement {
    uint32_t line = 0;  // in the source the file was compiled from
    std::string ns;
    std::string name;
    std::vector<XmlAttribute> attributes;
    std::vector<size_t> children;  // indices for BinaryXml::element()

    // The attribute with that resource id, or (for attributes that have none)
    // without namespace and with that name; null when absent.
    const XmlAttribute* attribute(uint32_t resourceId, const char* name) const;
};

// A compiled XML file (the APK's AndroidManifest.xml) read into a tree.
class BinaryXml {
public:
    bool read(const std::string& bytes, std::string& error);

    // The first element of the document; read() makes sure there is one.
    const XmlElement* root() const { return elements_.empty() ? nullptr : &elements_[0]; }
    const XmlElement& element(size_t index) const { return elements_[index]; }

private:
    std::vector<XmlElement> elements_;
};

}  // namespace zpaapt
