/*
 * Turns a string pool chunk into UTF-8 strings, one at a time. Reading checks the header and both
 * offset tables once and keeps pointers into the chunk. Each lookup then checks its own string's
 * offset and length, since those are not looked at up front. Before a successful read the count is
 * zero, so every lookup fails.
 */
#include "tools/aapt/StringPool.h"

namespace zpaapt {

namespace {

const uint32_t kUtf8Flag = 0x100;
const size_t kPoolHeaderSize = 28;

void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string utf16ToUtf8(const uint8_t* bytes, size_t units) {
    std::string out;
    out.reserve(units);
    for (size_t i = 0; i < units; ++i) {
        uint32_t c = get16(bytes + 2 * i);
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units) {
            uint32_t low = get16(bytes + 2 * (i + 1));
            if (low >= 0xDC00 && low < 0xE000) {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
                appendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        // Only the current unit is used up here, so a valid character after a lone high surrogate
        // is still decoded.
        appendUtf8(out, c >= 0xD800 && c < 0xE000 ? 0xFFFD : c);
    }
    return out;
}

bool StringPool::read(const Chunk& chunk, std::string& error) {
    if (chunk.type != kStringPoolChunk || chunk.headerSize < kPoolHeaderSize) {
        error = "string pool expected";
        return false;
    }
    const uint8_t* h = chunk.data;
    uint32_t count = get32(h + 8);
    uint32_t styleCount = get32(h + 12);
    uint32_t flags = get32(h + 16);
    uint32_t stringsStart = get32(h + 20);
    // Both offset tables must fit between the header and the chunk's end.
    uint64_t tables = chunk.headerSize + 4ull * count + 4ull * styleCount;
    // The sums are 64-bit: a count of 0x40000000 times four would wrap to 0 in 32 bits and pass.
    // An empty pool may have any stringsStart, as it is not used then.
    if (tables > chunk.size || (count > 0 && (stringsStart < tables || stringsStart > chunk.size))) {
        error = "string pool counts or offsets out of range";
        return false;
    }
    // Members change only after all checks, so a failed read leaves the earlier state.
    offsets_ = h + chunk.headerSize;
    count_ = count;
    utf8_ = (flags & kUtf8Flag) != 0;
    strings_ = count > 0 ? h + stringsStart : nullptr;
    stringsSize_ = count > 0 ? chunk.size - stringsStart : 0;
    return true;
}

bool StringPool::get(uint32_t index, std::string& text) const {
    text.clear();
    if (index >= count_)
        return false;
    size_t pos = get32(offsets_ + 4ull * index);
    if (utf8_) {
        // UTF-16 length, then UTF-8 length, each one or two bytes.
        size_t lengths[2];
        for (size_t& length : lengths) {
            if (pos >= stringsSize_)
                return false;
            length = strings_[pos++];
            if (length & 0x80) {
                if (pos >= stringsSize_)
                    return false;
                // The high bit marks a second byte: 0x81 0x05 gives 0x105, or 261.
                length = ((length & 0x7F) << 8) | strings_[pos++];
            }
        }
        if (pos > stringsSize_ || lengths[1] > stringsSize_ - pos)
            return false;
        // Only the second length, in bytes, matters for copying; the first is read to step over
        // it.
        text.assign(reinterpret_cast<const char*>(strings_ + pos), lengths[1]);
        return true;
    }
    if (pos > stringsSize_ || stringsSize_ - pos < 2)
        return false;
    size_t length = get16(strings_ + pos);
    pos += 2;
    if (length & 0x8000) {
        if (stringsSize_ - pos < 2)
            return false;
        length = ((length & 0x7FFF) << 16) | get16(strings_ + pos);
        pos += 2;
    }
    // Dividing the remaining bytes avoids doubling a length that could overflow a 32-bit size_t.
    if (length > (stringsSize_ - pos) / 2)
        return false;
    text = utf16ToUtf8(strings_ + pos, length);
    return true;
}

// A failed get leaves text empty, so its result can be ignored.
std::string StringPool::at(uint32_t index) const {
    std::string text;
    get(index, text);
    return text;
}

}  // namespace zpaapt
