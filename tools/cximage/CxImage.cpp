/*
 * Holds one picture as a 32-bit ARGB GDI+ bitmap, which Load decodes from a file, Save encodes
 * again and Stretch draws. Load is the one place that sets bitmap_, and it starts GDI+ before
 * doing so; the other methods test bitmap_ for null and thereby also know that GDI+ is running.
 * Encoding goes through a memory stream into a byte string, so the output file is opened only once
 * the encoder has succeeded.
 */
#include "tools/cximage/CxImage.h"

#include <objidl.h>
#include <shlwapi.h>
#include <gdiplus.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// GDI+ is started once, on first use, and stays up for the process.
bool startGdiplus() {
    // The initializer of a local static runs once, even with several threads calling. A failed
    // start is remembered too and not tried again.
    static bool started = [] {
        Gdiplus::GdiplusStartupInput input;
        ULONG_PTR token = 0;
        return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
    }();
    return started;
}

const wchar_t* mimeType(unsigned type) {
    switch (type) {
    case CXIMAGE_FORMAT_BMP: return L"image/bmp";
    case CXIMAGE_FORMAT_GIF: return L"image/gif";
    case CXIMAGE_FORMAT_JPG: return L"image/jpeg";
    case CXIMAGE_FORMAT_PNG: return L"image/png";
    default: return nullptr;
    }
}

// Looks the encoder up by MIME type among those installed. The buffer is sized in bytes by GDI+,
// not as count times the structure size, because the strings the entries point to lie in it as
// well. The CLSID is therefore copied out before the buffer goes.
bool encoderFor(const wchar_t* mime, CLSID& clsid) {
    UINT count = 0, size = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0)
        return false;
    std::vector<BYTE> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok)
        return false;
    for (UINT i = 0; i < count; ++i) {
        if (wcscmp(codecs[i].MimeType, mime) == 0) {
            clsid = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

// COM objects are reference counted and must be given back with Release, not delete.
struct StreamRelease {
    void operator()(IStream* s) const { s->Release(); }
};
typedef std::unique_ptr<IStream, StreamRelease> StreamPtr;

bool readFile(const wchar_t* path, std::string& bytes) {
    HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size;
    // Files of 64 MB (67,108,864 bytes) or more are turned down, which also keeps the size within
    // the DWORD that ReadFile takes.
    bool ok = GetFileSizeEx(h, &size) && size.QuadPart < (64 << 20);
    if (ok) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        // An empty file succeeds here with empty bytes, and Load rejects it. A short read counts
        // as failure.
        ok = bytes.empty() || (ReadFile(h, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr) &&
                               read == bytes.size());
    }
    CloseHandle(h);
    return ok;
}

bool writeFile(const wchar_t* path, const std::string& bytes) {
    HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size();
    CloseHandle(h);
    return ok;
}

bool encodeToBytes(Gdiplus::Bitmap& bitmap, const wchar_t* mime, std::string& bytes) {
    CLSID clsid;
    if (!encoderFor(mime, clsid))
        return false;
    StreamPtr stream(SHCreateMemStream(nullptr, 0));
    if (!stream || bitmap.Save(stream.get(), &clsid, nullptr) != Gdiplus::Ok)
        return false;
    STATSTG stat = {};
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME)))
        return false;
    LARGE_INTEGER zero = {};
    // Read starts at the stream's current position, which Save has moved, so go back to the
    // beginning first.
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    bytes.resize(static_cast<size_t>(stat.cbSize.QuadPart));
    ULONG read = 0;
    return bytes.empty() || (SUCCEEDED(stream->Read(&bytes[0], static_cast<ULONG>(bytes.size()), &read)) &&
                             read == bytes.size());
}

// Low byte first, whatever the machine's own order: 0x0120 is written as 20 01.
void putLe16(std::string& out, unsigned v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void putLe32(std::string& out, unsigned v) {
    putLe16(out, v & 0xFFFF);
    putLe16(out, v >> 16);
}

}  // namespace

CxImage::CxImage(unsigned) {}

CxImage::~CxImage() {
    Destroy();
}

bool CxImage::Destroy() {
    delete bitmap_;
    // Resetting to null lets the destructor or a later Load call this again without a double
    // delete.
    bitmap_ = nullptr;
    return true;
}

unsigned CxImage::GetWidth() const {
    return bitmap_ ? bitmap_->GetWidth() : 0;
}

unsigned CxImage::GetHeight() const {
    return bitmap_ ? bitmap_->GetHeight() : 0;
}

// The file is read into memory and decoded from there, then copied into a
// bitmap of our own, so neither the file nor a stream stays tied to it.
bool CxImage::Load(const wchar_t* path, unsigned) {
    // The old picture goes first, so after a failed load the object is empty and IsValid is false.
    Destroy();
    std::string bytes;
    if (!startGdiplus() || !readFile(path, bytes) || bytes.empty())
        return false;
    StreamPtr stream(SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()),
                                       static_cast<UINT>(bytes.size())));
    if (!stream)
        return false;
    // GDI+ needs the stream for as long as the decoded bitmap lives. Being declared after the
    // stream, the bitmap is destroyed before it.
    std::unique_ptr<Gdiplus::Bitmap> decoded(Gdiplus::Bitmap::FromStream(stream.get()));
    if (!decoded || decoded->GetLastStatus() != Gdiplus::Ok || decoded->GetWidth() == 0)
        return false;
    auto* copy = new Gdiplus::Bitmap(decoded->GetWidth(), decoded->GetHeight(), PixelFormat32bppARGB);
    {
        Gdiplus::Graphics g(copy);
        // Width and height are given explicitly to copy pixel for pixel; without them GDI+ would
        // scale by the picture's resolution.
        g.DrawImage(decoded.get(), 0, 0, decoded->GetWidth(), decoded->GetHeight());
    }
    bitmap_ = copy;
    return true;
}

bool CxImage::Save(const wchar_t* path, unsigned type) {
    if (!bitmap_)
        return false;
    if (type != CXIMAGE_FORMAT_ICO) {
        const wchar_t* mime = mimeType(type);
        std::string bytes;
        // An unknown type has no MIME type and fails here, before the file at path is touched.
        return mime && encodeToBytes(*bitmap_, mime, bytes) && writeFile(path, bytes);
    }

    // An icon file with one image stored as PNG.
    unsigned w = std::min(GetWidth(), 256u), h = std::min(GetHeight(), 256u);
    Gdiplus::Bitmap scaled(w, h, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics g(&scaled);
        g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        g.DrawImage(bitmap_, 0, 0, w, h);
    }
    std::string png;
    if (!encodeToBytes(scaled, L"image/png", png))
        return false;
    std::string ico;
    putLe16(ico, 0);  // reserved
    putLe16(ico, 1);  // icon
    putLe16(ico, 1);  // one image
    // The size fields are one byte each, so 256 does not fit and the format writes it as 0; 48
    // stays 48.
    ico += static_cast<char>(w == 256 ? 0 : w);
    ico += static_cast<char>(h == 256 ? 0 : h);
    ico += '\0';  // no palette
    ico += '\0';
    putLe16(ico, 1);   // planes
    putLe16(ico, 32);  // bits per pixel
    putLe32(ico, static_cast<unsigned>(png.size()));
    // The offset counts from the start of the file: 6 bytes of header plus 16 of entry make 22.
    // Adding a field or a second image would change it.
    putLe32(ico, 22);  // image data follows the one directory entry
    ico += png;
    return writeFile(path, ico);
}

// Returns 1 when drawn and 0 otherwise. The raster operation is ignored, as GDI+ blends by alpha.
long CxImage::Stretch(HDC dc, const RECT& rect, DWORD) {
    if (!bitmap_ || !dc)
        return 0;
    Gdiplus::Graphics g(dc);
    g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    // The casts pick the INT overload; plain LONG values would fit the REAL one equally well and
    // not compile. GDI+ wants a width, not a right edge: left 10 and right 42 give 32.
    return g.DrawImage(bitmap_, static_cast<INT>(rect.left), static_cast<INT>(rect.top),
                       static_cast<INT>(rect.right - rect.left), static_cast<INT>(rect.bottom - rect.top)) ==
                   Gdiplus::Ok
               ? 1
               : 0;
}
