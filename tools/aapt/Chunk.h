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
    kXmlStartElement = 0x0102,
    kXmlEndElement = 0x0103,
    kXmlResourceMap = 0x0180,
    kTablePackage = 0x0200,
    kTableType = 0x0201,
};

// Reads the chunk header at data; answers false (with why) when it is short,
// its header is smaller than 8 bytes or larger than the chunk, or the chunk
// runs past available.
bool readChunk(const uint8_t* data, size_t available, Chunk& chunk, std::string& error);

}  // namespace zpaapt
