/*
 * Reads zip archives from a file or from memory and checks what it unpacks. Opening finds the end
 * record, then loads the central directory into entries_ and into index_, which maps normalised
 * names to positions. Later steps work on one entry: findData locates its bytes, storedBytes
 * points straight at them, and extract streams them through a sink. readAt hides which of the two
 * sources is in use and keeps reads within size_. Failures leave their text in error_.
 */
#include "zip/ZipArchive.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace zpzip {

namespace {

const uint32_t kEndOfDirectorySignature = 0x06054b50;
const uint32_t kDirectorySignature = 0x02014b50;
const uint32_t kLocalHeaderSignature = 0x04034b50;
// Sizes of the fixed parts; names, extra fields and comments of varying length follow them.
const size_t kEndOfDirectorySize = 22;
const size_t kDirectoryHeaderSize = 46;
const size_t kLocalHeaderSize = 30;
const size_t kMaxCommentSize = 0xFFFF;
const uint16_t kFlagEncrypted = 0x0001;
const uint16_t kFlagUtf8 = 0x0800;
const size_t kChunk = 64 * 1024;
// In-memory extraction is for skin files and icons; anything this large goes
// to a file through the streaming form.
const uint32_t kMaxMemoryEntry = 256u * 1024 * 1024;

// Zip numbers are little-endian and may sit at odd addresses, so they are put together byte by
// byte: 50 4b gives 0x4b50.
uint16_t get16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t get32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Names without the UTF-8 flag are read in the system's ANSI code page, so their non-ASCII letters
// depend on the machine. The first conversion call measures, the second fills.
std::wstring decodeName(const char* text, size_t length, bool utf8) {
    if (length == 0)
        return std::wstring();
    UINT codePage = utf8 ? CP_UTF8 : CP_ACP;
    int n = MultiByteToWideChar(codePage, 0, text, static_cast<int>(length), nullptr, 0);
    if (n <= 0)
        return std::wstring();
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(codePage, 0, text, static_cast<int>(length), &out[0], n);
    return out;
}

// Lower-cased with kernel32's case tables: the tools built on this reader
// need no user32, whose start-up costs more under Wine than a whole APK dump.
std::wstring lookupKey(const std::wstring& name) {
    std::wstring key = name;
    if (!key.empty())
        LCMapStringW(LOCALE_INVARIANT, LCMAP_LOWERCASE, name.c_str(), static_cast<int>(name.size()), &key[0],
                     static_cast<int>(key.size()));
    // Unifies separators as well, so "Res\Icon.PNG" and "res/icon.png" give the same key.
    for (wchar_t& c : key) {
        if (c == L'\\')
            c = L'/';
    }
    return key;
}

}  // namespace

bool ZipArchive::openFile(const std::wstring& path) {
    close();
    file_ = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ == INVALID_HANDLE_VALUE)
        return fail(L"cannot open " + path + L", error " + std::to_wstring(GetLastError()));
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file_, &size)) {
        // Saved first, because closing the handle can change the last error.
        DWORD code = GetLastError();
        close();
        return fail(L"cannot read the size of " + path + L", error " + std::to_wstring(code));
    }
    size_ = static_cast<uint64_t>(size.QuadPart);
    if (!readDirectory()) {
        std::wstring why = error_;
        close();
        return fail(why);
    }
    return true;
}

// The bytes are not copied: they must stay in place and unchanged until close or the next open.
bool ZipArchive::openMemory(const void* data, size_t size) {
    close();
    memory_ = static_cast<const unsigned char*>(data);
    size_ = size;
    if (!readDirectory()) {
        std::wstring why = error_;
        close();
        return fail(why);
    }
    return true;
}

// Ends the life of pointers handed out by find, which point into entries_. error_ stays, so the
// reason for a failed open can still be read. Calling it twice does no harm.
void ZipArchive::close() {
    if (file_ != INVALID_HANDLE_VALUE)
        CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    memory_ = nullptr;
    size_ = 0;
    entries_.clear();
    index_.clear();
}

// Ignores letter case and the kind of separator. The pointer holds until the archive is closed or
// opened again.
const ZipEntry* ZipArchive::find(const std::wstring& name) const {
    auto it = index_.find(lookupKey(name));
    return it == index_.end() ? nullptr : &entries_[it->second];
}

bool ZipArchive::fail(const std::wstring& text) {
    error_ = text;
    return false;
}

bool ZipArchive::readAt(uint64_t offset, void* buffer, size_t size) {
    // Compares with the space left instead of adding, which could overflow: in a 100 byte archive,
    // offset 90 leaves 10, so a size of 20 is refused.
    if (offset > size_ || size > size_ - offset)
        return fail(L"read past the end of the archive");
    if (memory_) {
        memcpy(buffer, memory_ + offset, size);
        return true;
    }
    // Seeks before each read, so callers may read in any order.
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(file_, position, nullptr, FILE_BEGIN))
        return fail(L"seek failed, error " + std::to_wstring(GetLastError()));
    DWORD read = 0;
    if (!ReadFile(file_, buffer, static_cast<DWORD>(size), &read, nullptr) || read != size)
        return fail(L"read failed, error " + std::to_wstring(GetLastError()));
    return true;
}

bool ZipArchive::readDirectory() {
    if (size_ < kEndOfDirectorySize)
        return fail(L"not a zip archive: too short");

    // The end record sits in the last 22 bytes plus at most a 64 KB comment.
    size_t tailSize = static_cast<size_t>(std::min<uint64_t>(size_, kEndOfDirectorySize + kMaxCommentSize));
    std::vector<unsigned char> tail(tailSize);
    if (!readAt(size_ - tailSize, tail.data(), tailSize))
        return false;
    const unsigned char* end = nullptr;
    // Searches backwards, as the record sits at the end. The start value is one past the last
    // candidate because i-- lowers it before the body runs: a 22 byte tail starts at 1 and tests i
    // = 0.
    for (size_t i = tailSize - kEndOfDirectorySize + 1; i-- > 0;) {
        // The recorded comment has to fit in the tail, which weeds out many chance matches of the
        // signature. Extra bytes after the comment are tolerated.
        if (get32(&tail[i]) == kEndOfDirectorySignature &&
            i + kEndOfDirectorySize + get16(&tail[i + 20]) <= tailSize) {
            end = &tail[i];
            break;
        }
    }
    if (!end)
        return fail(L"not a zip archive: no end of central directory");

    uint16_t count = get16(end + 10);
    uint32_t directorySize = get32(end + 12);
    uint32_t directoryOffset = get32(end + 16);
    if (get16(end + 4) != 0 || get16(end + 6) != 0 || get16(end + 8) != count)
        return fail(L"multi-volume archives are not supported");
    // These largest values mean that the real number stands in a zip64 record, which is not read
    // here.
    if (count == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF)
        return fail(L"zip64 archives are not supported");
    // Added in 64 bits, since two 32-bit values could wrap and pass the test.
    if (static_cast<uint64_t>(directoryOffset) + directorySize > size_)
        return fail(L"central directory lies outside the archive");

    std::vector<unsigned char> directory(directorySize);
    if (directorySize > 0 && !readAt(directoryOffset, directory.data(), directorySize))
        return false;

    size_t pos = 0;
    entries_.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        // pos never exceeds directorySize, so the subtraction cannot wrap. The size test comes
        // first to keep the signature read inside the buffer.
        if (directorySize - pos < kDirectoryHeaderSize || get32(&directory[pos]) != kDirectorySignature)
            return fail(L"central directory is damaged");
        const unsigned char* h = &directory[pos];
        size_t nameLength = get16(h + 28);
        // A record with an 8 byte name and no extra field or comment takes 46 + 8 = 54 bytes.
        size_t recordSize = kDirectoryHeaderSize + nameLength + get16(h + 30) + get16(h + 32);
        if (directorySize - pos < recordSize)
            return fail(L"central directory is damaged");
        ZipEntry entry;
        entry.flags = get16(h + 8);
        entry.method = get16(h + 10);
        entry.crc = get32(h + 16);
        entry.compressedSize = get32(h + 20);
        entry.size = get32(h + 24);
        entry.localHeaderOffset = get32(h + 42);
        entry.name = decodeName(reinterpret_cast<const char*>(h + kDirectoryHeaderSize), nameLength,
                                (entry.flags & kFlagUtf8) != 0);
        if (entry.compressedSize == 0xFFFFFFFF || entry.size == 0xFFFFFFFF ||
            entry.localHeaderOffset == 0xFFFFFFFF)
            return fail(L"zip64 archives are not supported");
        // The first of two equal names wins, as in the archive's listing order.
        index_.emplace(lookupKey(entry.name), entries_.size());
        // Pushed after the index entry, which took entries_.size() as this entry's position. A
        // later duplicate name stays in the list, but find does not return it.
        entries_.push_back(std::move(entry));
        pos += recordSize;
    }
    return true;
}

// Takes just the name and extra lengths from the local header. Its extra field may differ in
// length from the directory's, and its sizes may be zero in archives written as a stream, so sizes
// come from the directory.
bool ZipArchive::findData(const ZipEntry& entry, uint64_t& dataOffset) {
    unsigned char local[kLocalHeaderSize];
    if (!readAt(entry.localHeaderOffset, local, sizeof(local)))
        return false;
    if (get32(local) != kLocalHeaderSignature)
        return fail(L"local header is damaged: " + entry.name);
    // A header at 100 with an 8 byte name and 4 extra bytes puts the data at 100 + 30 + 8 + 4 =
    // 142.
    dataOffset = static_cast<uint64_t>(entry.localHeaderOffset) + kLocalHeaderSize + get16(local + 26) +
                 get16(local + 28);
    if (dataOffset > size_ || entry.compressedSize > size_ - dataOffset)
        return fail(L"entry data lies outside the archive: " + entry.name);
    return true;
}

// Gives direct access without a copy, for uncompressed entries of an archive in memory; in other
// cases it answers null and extract is the way to the bytes. No CRC is compared here, and the
// pointer lives no longer than the caller's buffer.
const unsigned char* ZipArchive::storedBytes(const ZipEntry& entry) {
    uint64_t dataOffset = 0;
    if (!memory_ || entry.method != Z_NO_COMPRESSION || (entry.flags & kFlagEncrypted) ||
        entry.compressedSize != entry.size || !findData(entry, dataOffset))
        return nullptr;
    return memory_ + dataOffset;
}

// The sink receives data piece by piece, before the final size and CRC checks. A caller must
// therefore discard what it has written when this answers false. A sink stops the work by
// returning false.
bool ZipArchive::extract(const ZipEntry& entry, const std::function<bool(const char*, size_t)>& sink) {
    if (entry.flags & kFlagEncrypted)
        return fail(L"encrypted entry: " + entry.name);
    if (entry.method != Z_NO_COMPRESSION && entry.method != Z_DEFLATED)
        return fail(L"unsupported compression method " + std::to_wstring(entry.method) + L": " + entry.name);

    uint64_t dataOffset = 0;
    if (!findData(entry, dataOffset))
        return false;

    std::vector<char> input(kChunk);
    std::vector<char> output(kChunk);
    uLong crc = crc32(0, nullptr, 0);
    uint64_t produced = 0;
    uint64_t offset = dataOffset;
    uint64_t remaining = entry.compressedSize;

    if (entry.method == Z_NO_COMPRESSION) {
        if (entry.compressedSize != entry.size)
            return fail(L"stored entry sizes differ: " + entry.name);
        while (remaining > 0) {
            size_t n = static_cast<size_t>(std::min<uint64_t>(remaining, kChunk));
            if (!readAt(offset, input.data(), n))
                return false;
            crc = crc32(crc, reinterpret_cast<const Bytef*>(input.data()), static_cast<uInt>(n));
            if (!sink(input.data(), n))
                return fail(L"writing failed: " + entry.name);
            offset += n;
            remaining -= n;
        }
        produced = entry.size;
    } else {
        z_stream stream = {};
        // Negative window bits select raw deflate data, since zip entries carry no zlib header.
        // Once this succeeds, the ways out below call inflateEnd to free zlib's state.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return fail(L"inflate cannot start");
        int status = Z_OK;
        while (status != Z_STREAM_END) {
            if (stream.avail_in == 0) {
                // Leaves status short of Z_STREAM_END, which is reported as an early end below.
                if (remaining == 0)
                    break;
                size_t n = static_cast<size_t>(std::min<uint64_t>(remaining, kChunk));
                if (!readAt(offset, input.data(), n)) {
                    inflateEnd(&stream);
                    return false;
                }
                offset += n;
                remaining -= n;
                stream.next_in = reinterpret_cast<Bytef*>(input.data());
                stream.avail_in = static_cast<uInt>(n);
            }
            // The whole output buffer is offered each round, so what inflate used of it is exactly
            // what goes to the sink.
            stream.next_out = reinterpret_cast<Bytef*>(output.data());
            stream.avail_out = static_cast<uInt>(output.size());
            status = inflate(&stream, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END) {
                inflateEnd(&stream);
                return fail(L"compressed data is damaged: " + entry.name);
            }
            size_t n = output.size() - stream.avail_out;
            produced += n;
            // More bytes than the directory promises: damaged or hostile.
            if (produced > entry.size) {
                inflateEnd(&stream);
                return fail(L"entry is larger than its recorded size: " + entry.name);
            }
            crc = crc32(crc, reinterpret_cast<const Bytef*>(output.data()), static_cast<uInt>(n));
            if (n > 0 && !sink(output.data(), n)) {
                inflateEnd(&stream);
                return fail(L"writing failed: " + entry.name);
            }
        }
        inflateEnd(&stream);
        if (status != Z_STREAM_END)
            return fail(L"compressed data ends early: " + entry.name);
    }

    // Catches a deflate stream that ends too soon; one that is too long has already failed in the
    // loop.
    if (produced != entry.size)
        return fail(L"entry size does not match: " + entry.name);
    if (crc != entry.crc)
        return fail(L"CRC mismatch: " + entry.name);
    return true;
}

bool ZipArchive::extract(const ZipEntry& entry, std::string& bytes) {
    bytes.clear();
    if (entry.size > kMaxMemoryEntry)
        return fail(L"entry too large to unpack into memory: " + entry.name);
    // The streaming form refuses data beyond entry.size, so the string does not outgrow this
    // reservation.
    bytes.reserve(entry.size);
    bool ok = extract(entry, [&bytes](const char* data, size_t size) {
        bytes.append(data, size);
        return true;
    });
    // Drops the pieces already appended, so a failed call leaves no partial file behind.
    if (!ok)
        bytes.clear();
    return ok;
}

}  // namespace zpzip
