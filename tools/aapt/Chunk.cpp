/*
 * Decodes the eight-byte header of a chunk and accepts it only when 8 <= headerSize <= size <=
 * available, so callers stepping by size advance and stay within the parent.
 */
#include "tools/aapt/Chunk.h"

namespace zpaapt {

bool readChunk(const uint8_t* data, size_t available, Chunk& chunk, std::string& error) {
    if (available < 8) {
        error = "chunk header past the end of its parent";
        return false;
    }
    chunk.type = get16(data);
    chunk.headerSize = get16(data + 2);
    chunk.size = get32(data + 4);
    chunk.data = data;
    if (chunk.headerSize < 8 || chunk.headerSize > chunk.size) {
        error = "chunk header size out of range";
        return false;
    }
    if (chunk.size > available) {
        error = "chunk runs past the end of its parent";
        return false;
    }
    return true;
}

}  // namespace zpaapt
