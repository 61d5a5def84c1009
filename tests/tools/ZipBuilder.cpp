/*
 * Builds a zip archive in memory field by field, so tests can record sizes, flags and checksums
 * that contradict the data. Each entry adds a local header with its data to one string and a
 * matching record to a second one. The two are then joined and closed with the end record.
 */
#include "tests/tools/ZipBuilder.h"

#include <zlib.h>

namespace test {

namespace {

void put16(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// The low half goes first, so 0x04034b50 is stored as 50 4B 03 04.
void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

std::string deflateRaw(const std::string& data) {
    z_stream s = {};
    // Negative window bits give bare deflate data without the zlib header and trailer, which is
    // what zip entries hold.
    deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The bound is large enough for one deflate call to finish; the string is cut to the real
    // length afterwards.
    std::string out(deflateBound(&s, static_cast<uLong>(data.size())), '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = reinterpret_cast<Bytef*>(&out[0]);
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

}  // namespace

std::string buildZip(const std::vector<ZipBuilderEntry>& entries, const std::string& comment) {
    std::string body;
    std::string directory;
    for (const ZipBuilderEntry& e : entries) {
        std::string packed = e.method == 8 ? deflateRaw(e.data) : e.data;
        uint32_t crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
        crc ^= e.crcXor;
        // Zero is a usable override; a negative value records the true size.
        uint32_t size = e.recordedSize >= 0 ? static_cast<uint32_t>(e.recordedSize)
                                            : static_cast<uint32_t>(e.data.size());
        // Taken before the local header is appended, because the directory record has to point at
        // that header.
        uint32_t offset = static_cast<uint32_t>(body.size());

        put32(body, 0x04034b50);
        put16(body, 20);
        put16(body, e.flags);
        put16(body, e.method);
        put32(body, 0);
        put32(body, crc);
        put32(body, static_cast<uint32_t>(packed.size()));
        put32(body, size);
        put16(body, static_cast<uint32_t>(e.name.size()));
        put16(body, 0);
        body += e.name;
        body += packed;

        // The directory repeats the checksum and sizes of the local header, so a falsified value
        // is the same in both places.
        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, e.flags);
        put16(directory, e.method);
        put32(directory, 0);
        put32(directory, crc);
        put32(directory, static_cast<uint32_t>(packed.size()));
        put32(directory, size);
        put16(directory, static_cast<uint32_t>(e.name.size()));
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, offset);
        directory += e.name;
    }
    std::string out = body + directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<uint32_t>(entries.size()));
    put16(out, static_cast<uint32_t>(entries.size()));
    put32(out, static_cast<uint32_t>(directory.size()));
    // The entries start at offset 0, so their total length is also the offset of the directory.
    put32(out, static_cast<uint32_t>(body.size()));
    put16(out, static_cast<uint32_t>(comment.size()));
    out += comment;
    return out;
}

}  // namespace test
