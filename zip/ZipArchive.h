#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zpzip {

// One entry of the central directory. Sizes and CRC always come from there:
// writers that stream (data descriptors) leave them zero in the local header.
struct ZipEntry {
    std::wstring name;  // as stored, "/" separated; UTF-8 or ANSI code page decoded
    uint16_t flags = 0;
    uint16_t method = 0;  // 0 stored, 8 deflated
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t size = 0;
    uint32_t localHeaderOffset = 0;

    bool isDirectory() const { return !name.empty() && (name.back() == L'/' || name.back() == L'\\'); }
};

// A zip archive read from a file or from memory. Zip64 archives, encrypted
// entries and methods other than stored and deflated are refused with an
// error text. Not thread-safe: one reader per thread.
class ZipArchive {
public:
    ZipArchive() = default;
    ~ZipArchive() = default;
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // The file stays open (shared for reading) until close or destruction.
    bool openFile(const std::wstring& path);
    // The bytes are not copied: they must outlive the archive.
    bool openMemory(const void* data, size_t size);
    void close();

    const std::vector<ZipEntry>& entries() const { return entries_; }
    // Letter case is ignored and "/" and "\" are the same; null when absent.
    const ZipEntry* find(const std::wstring& name) const;

    // Streams the entry's bytes to sink in chunks; a false answer from sink
    // stops the extraction as a failure. The CRC is checked at the end.
    bool extract(const ZipEntry& entry, const std::function<bool(const char*, size_t)>& sink);
    bool extract(const ZipEntry& entry, std::string& bytes);
    // A stored entry of an archive opened from memory, in place and without
    // the CRC check (entry.size bytes); null for any other entry.
    const unsigned char* storedBytes(const ZipEntry& entry);

    // Why the last operation failed.
    const std::wstring& error() const { return error_; }

private:
    bool readAt(uint64_t offset, void* buffer, size_t size);
    bool readDirectory();
    // Where the entry's data starts, from its local header.
    bool findData(const ZipEntry& entry, uint64_t& dataOffset);
    bool fail(const std::wstring& text);

    HANDLE file_ = INVALID_HANDLE_VALUE;
    const unsigned char* memory_ = nullptr;
    uint64_t size_ = 0;
    std::vector<ZipEntry> entries_;
    std::unordered_map<std::wstring, size_t> index_;
    std::wstring error_;
};

}  // namespace zpzip
