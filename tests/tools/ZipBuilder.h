#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test {

// Writes small zip archives for tests, including damaged and hostile ones.
struct ZipBuilderEntry {
    std::string name;  // bytes as stored (UTF-8 when flags hold 0x800)
    std::string data;
    uint16_t method = 8;  // 0 stored, 8 deflated, anything else written as stored bytes
    uint16_t flags = 0x0800;
    uint32_t crcXor = 0;       // non-zero damages the recorded CRC
    int64_t recordedSize = -1;  // overrides the recorded uncompressed size
};

std::string buildZip(const std::vector<ZipBuilderEntry>& entries, const std::string& comment = "");

}  // namespace test
