#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zpaapt {

// Reads little-endian numbers; callers check the bounds first.
inline uint16_t get16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The header every block of a compiled XML file or resource table starts
// with: its type, the size of its own header and its whole size.
struct Chunk {
    uint16_t type = 0;
    uint16_t headerSize = 0;
    uint32_t size = 0;
    const uint8_t* data = nullptr;  // the chunk's first byte
};

// Chunk types of compiled XML files and resource tables.
enum : uint16_t {
    kStringPoolChunk = 0x0001,
    kTableChunk = 0x0002,
    kXmlChunk = 0x0003,
    kXmlStartNamespace = 0x0100,
    kXmlEndNamespace = 0x0101,
    kXmlStartElement = 0x0102,
    kXmlEndElement = 0x0103,
    kXmlText = 0x0104,
    kXmlResourceMap = 0x0180,
    kTablePackage = 0x0200,
    kTableType = 0x0201,
    kTableTypeSpec = 0x0202,
};

// Reads the chunk header at data; answers false (with why) when it is short,
// its header is smaller than 8 bytes or larger than the chunk, or the chunk
// runs past available.
bool readChunk(const uint8_t* data, size_t available, Chunk& chunk, std::string& error);

// A string pool: strings in UTF-8 or UTF-16, decoded on demand to UTF-8.
// The bytes are not copied and must outlive the pool.
class StringPool {
public:
    static const uint32_t kNone = 0xFFFFFFFF;

    bool read(const Chunk& chunk, std::string& error);
    uint32_t count() const { return count_; }
    // False when index is out of range or the string runs past the pool.
    bool get(uint32_t index, std::string& text) const;
    // The string, or empty for kNone and broken indices.
    std::string at(uint32_t index) const;

private:
    const uint8_t* offsets_ = nullptr;
    const uint8_t* strings_ = nullptr;
    size_t stringsSize_ = 0;
    uint32_t count_ = 0;
    bool utf8_ = false;
};

// Little-endian UTF-16 code units to UTF-8; unpaired surrogates become U+FFFD.
std::string utf16ToUtf8(const uint8_t* bytes, size_t units);

}  // namespace zpaapt
