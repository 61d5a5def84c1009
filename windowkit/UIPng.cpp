/*
 * Turns the bytes of a PNG into ARGB pixels using zlib alone for decompression. One walk over the
 * chunks checks each length and CRC, takes the size and channel count from the header chunk and
 * joins the compressed data. The joined stream is then inflated into a buffer whose size the
 * header dictates, the row filters are undone in place, and the samples are packed into pixels.
 * The caller's width, height and pixel vector are written only after all checks have passed, so a
 * false return leaves them as they were.
 */
#include "windowkit/UIPng.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace windowkit {

namespace {

const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Larger pictures than any skin holds go to GDI+.
const UINT kMaxSide = 4096;

UINT readBig32(const unsigned char* p) {
    return (static_cast<UINT>(p[0]) << 24) | (static_cast<UINT>(p[1]) << 16) | (static_cast<UINT>(p[2]) << 8) | p[3];
}

// Predicts a byte from its left (a), upper (b) and upper-left (c) neighbours by taking whichever
// lies nearest to a + b - c. With a = 10, b = 20, c = 12 the estimate is 18, the distances are 8,
// 2 and 6, and b wins. The order of the comparisons settles ties as a, then b, then c, which the
// encoder relied on too.
int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

// Undoes the row filters in place; rows are (1 + stride) bytes, the filter
// type first.
bool unfilter(std::vector<unsigned char>& data, UINT height, size_t stride, size_t bpp) {
    const unsigned char* prior = nullptr;
    for (UINT y = 0; y < height; ++y) {
        unsigned char* row = &data[y * (stride + 1)];
        const unsigned char type = row[0];
        unsigned char* cur = row + 1;
        for (size_t i = 0; i < stride; ++i) {
            // Neighbours are whole pixels apart, so for RGB the first three bytes of a row have no
            // left neighbour and use 0. cur[i - bpp] has already been restored, which is why the
            // row must run left to right.
            const int a = i >= bpp ? cur[i - bpp] : 0;
            const int b = prior ? prior[i] : 0;
            const int c = prior && i >= bpp ? prior[i - bpp] : 0;
            switch (type) {
            case 0: break;
            // The cast wraps modulo 256, as the filters require: 250 + 10 gives 4.
            case 1: cur[i] = static_cast<unsigned char>(cur[i] + a); break;
            case 2: cur[i] = static_cast<unsigned char>(cur[i] + b); break;
            case 3: cur[i] = static_cast<unsigned char>(cur[i] + (a + b) / 2); break;
            case 4: cur[i] = static_cast<unsigned char>(cur[i] + paeth(a, b, c)); break;
            default: return false;
            }
        }
        prior = cur;
    }
    return true;
}

bool inflateAll(const std::string& compressed, std::vector<unsigned char>& out) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    z.avail_in = static_cast<uInt>(compressed.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    // The stream has to end exactly when the buffer is full; too little or too much pixel data
    // both count as damage.
    return status == Z_STREAM_END && z.avail_out == 0;
}

}  // namespace

bool DecodePng(const std::string& bytes, UINT& width, UINT& height, std::vector<DWORD>& argb) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    if (size < sizeof(kSignature) || memcmp(p, kSignature, sizeof(kSignature)) != 0)
        return false;
    UINT w = 0, h = 0;
    size_t channels = 0;
    std::string idat;
    bool ended = false;
    for (size_t at = sizeof(kSignature); !ended;) {
        // Length, type and CRC take 12 bytes around the data. Comparing by subtraction cannot
        // wrap, because at never passes size.
        if (size - at < 12)
            return false;
        const UINT length = readBig32(p + at);
        if (length > size - at - 12)
            return false;
        const unsigned char* type = p + at + 4;
        const unsigned char* data = type + 4;
        // The CRC covers the four type bytes as well as the data, but not the length field.
        if (crc32(crc32(0L, Z_NULL, 0), type, length + 4) != readBig32(data + length))
            return false;
        if (memcmp(type, "IHDR", 4) == 0) {
            if (length != 13)
                return false;
            w = readBig32(data);
            h = readBig32(data + 4);
            const unsigned char depth = data[8], colour = data[9], interlace = data[12];
            if (depth != 8 || (colour != 2 && colour != 6) || data[10] != 0 || data[11] != 0 || interlace != 0)
                return false;
            channels = colour == 6 ? 4 : 3;
        } else if (memcmp(type, "IDAT", 4) == 0) {
            idat.append(reinterpret_cast<const char*>(data), length);
        } else if (memcmp(type, "tRNS", 4) == 0 || memcmp(type, "PLTE", 4) == 0) {
            return false;  // a transparent colour key: rare, left to GDI+
        } else if (memcmp(type, "IEND", 4) == 0) {
            ended = true;
        }
        at += 12 + static_cast<size_t>(length);
    }
    if (channels == 0 || w == 0 || h == 0 || w > kMaxSide || h > kMaxSide || idat.empty())
        return false;

    const size_t stride = w * channels;
    // Each row carries one extra byte for its filter type, so a 2 x 2 RGB picture needs 2 * (6 +
    // 1) = 14 bytes.
    std::vector<unsigned char> raw(h * (stride + 1));
    if (!inflateAll(idat, raw) || !unfilter(raw, h, stride, channels))
        return false;
    argb.resize(static_cast<size_t>(w) * h);
    for (UINT y = 0; y < h; ++y) {
        const unsigned char* s = &raw[y * (stride + 1) + 1];
        DWORD* d = &argb[static_cast<size_t>(y) * w];
        for (UINT x = 0; x < w; ++x, s += channels) {
            const DWORD alpha = channels == 4 ? s[3] : 0xFF;
            d[x] = (alpha << 24) | (static_cast<DWORD>(s[0]) << 16) | (static_cast<DWORD>(s[1]) << 8) | s[2];
        }
    }
    width = w;
    height = h;
    return true;
}

}  // namespace windowkit
