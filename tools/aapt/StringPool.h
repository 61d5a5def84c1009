#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/aapt/Chunk.h"

namespace zpaapt {

// A string pool: strings in UTF-8 or UTF-16, decoded on demand to UTF-8.
// The bytes are not copied and must outlive the pool.
class StringPool {
public:
    static const uint32_t kNone = 0xFFFFFFFF;

    bool read(const Chunk& chunk, std::string& error);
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
