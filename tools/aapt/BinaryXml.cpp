/*
 * Parses a compiled XML file into a flat vector of elements that name their children by index.
 * read() steps through the chunks inside the file chunk, keeps the string pool and resource map
 * for the start elements after them, and finds the parent of a new element on a stack of open
 * ones. The pool has to precede the first start element, and a resource map supplies ids only to
 * elements that follow it.
 */
#include "tools/aapt/BinaryXml.h"

#include "tools/aapt/StringPool.h"

namespace zpaapt {

namespace {

const size_t kNodeHeaderSize = 16;  // chunk header, line number, comment
const size_t kStartElementSize = 20;
// The least an attribute may occupy; read() steps by the size the file states, so larger records
// are accepted.
const size_t kAttributeSize = 20;

}  // namespace

// An attribute with a resource id is matched by that id alone, so its name may be empty or
// different. The first match wins.
const XmlAttribute* XmlElement::attribute(uint32_t resourceId, const char* name) const {
    for (const XmlAttribute& a : attributes) {
        if (a.resourceId != 0 ? a.resourceId == resourceId : (a.ns.empty() && a.name == name))
            return &a;
    }
    return nullptr;
}

bool BinaryXml::read(const std::string& bytes, std::string& error) {
    // Allows the object to be read into again. After a failure the elements parsed so far remain,
    // so the tree is meant for use only when read() answered true.
    elements_.clear();
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
    Chunk file;
    if (!readChunk(data, bytes.size(), file, error))
        return false;
    if (file.type != kXmlChunk) {
        error = "not a compiled XML file";
        return false;
    }

    StringPool strings;
    bool haveStrings = false;
    const uint8_t* resourceIds = nullptr;
    uint32_t resourceIdCount = 0;
    std::vector<size_t> open;  // the elements started and not yet ended

    // Ends for any input: readChunk() refuses a chunk smaller than 8 bytes or larger than what is
    // left, so pos grows each time and does not pass file.size.
    for (size_t pos = file.headerSize; pos < file.size;) {
        Chunk chunk;
        if (!readChunk(data + pos, file.size - pos, chunk, error))
            return false;
        pos += chunk.size;
        const uint8_t* h = chunk.data;
        switch (chunk.type) {
        case kStringPoolChunk:
            if (haveStrings) {
                error = "second string pool";
                return false;
            }
            if (!strings.read(chunk, error))
                return false;
            haveStrings = true;
            break;
        case kXmlResourceMap:
            // Points into the caller's bytes, which is enough because the ids are copied into the
            // attributes before read() returns.
            resourceIds = h + chunk.headerSize;
            resourceIdCount = (chunk.size - chunk.headerSize) / 4;
            break;
        case kXmlStartElement: {
            // The 16 header bytes are needed for the line number at offset 8, the 20 after them
            // for the fields read through ext.
            if (!haveStrings || chunk.headerSize < kNodeHeaderSize ||
                chunk.size < chunk.headerSize + kStartElementSize) {
                error = "start element is damaged";
                return false;
            }
            const uint8_t* ext = h + chunk.headerSize;
            XmlElement element;
            element.line = get32(h + 8);
            element.ns = strings.at(get32(ext));
            if (!strings.get(get32(ext + 4), element.name)) {
                error = "element name out of range";
                return false;
            }
            uint32_t attributeStart = get16(ext + 8);
            uint32_t attributeSize = get16(ext + 10);
            uint32_t attributeCount = get16(ext + 12);
            // Measured from the start of the chunk: a header of 16, attributes starting at 20 and
            // three of 20 bytes each end at 96, which chunk.size must reach.
            uint64_t end = chunk.headerSize + attributeStart +
                           static_cast<uint64_t>(attributeSize) * attributeCount;
            if (attributeCount > 0 && (attributeSize < kAttributeSize || end > chunk.size)) {
                error = "attributes run past their element";
                return false;
            }
            element.attributes.resize(attributeCount);
            for (uint32_t i = 0; i < attributeCount; ++i) {
                const uint8_t* a = ext + attributeStart + attributeSize * i;
                XmlAttribute& attribute = element.attributes[i];
                uint32_t name = get32(a + 4);
                attribute.ns = strings.at(get32(a));
                // The name index serves both the string pool and the resource map. A name the pool
                // cannot supply is accepted as long as the map has an id for it, since the lookup
                // then goes by id.
                if (!strings.get(name, attribute.name) && name >= resourceIdCount) {
                    error = "attribute name out of range";
                    return false;
                }
                if (name < resourceIdCount)
                    attribute.resourceId = get32(resourceIds + 4ull * name);
                attribute.value.type = a[15];
                attribute.value.data = get32(a + 16);
                uint32_t raw = get32(a + 8);
                // For a string the index is the value's own data. Other types keep the text from
                // the source if the file recorded one; kNone says it did not.
                if (attribute.value.type == kTypeString || raw != StringPool::kNone) {
                    uint32_t index = attribute.value.type == kTypeString ? attribute.value.data : raw;
                    if (!strings.get(index, attribute.value.string)) {
                        error = "attribute value out of range";
                        return false;
                    }
                }
            }
            // Taken before the element is appended, so it is the element's future position.
            // Indices stay valid when elements_ grows, where pointers would not.
            size_t index = elements_.size();
            if (!open.empty())
                elements_[open.back()].children.push_back(index);
            else if (index != 0) {
                error = "more than one root element";
                return false;
            }
            elements_.push_back(std::move(element));
            open.push_back(index);
            break;
        }
        case kXmlEndElement:
            // Ends are matched with starts by nesting alone; the name in the end chunk is not
            // compared.
            if (open.empty()) {
                error = "end of an element that was not started";
                return false;
            }
            open.pop_back();
            break;
        default:
            // Namespaces, text and unknown chunks carry nothing we print.
            break;
        }
    }
    if (elements_.empty()) {
        error = "no root element";
        return false;
    }
    return true;
}

}  // namespace zpaapt
