#include "windowkit/UIManager.h"
#include "windowkit/UIPng.h"
#include "windowkit/UIResource.h"

#include "tests/support/TestSupport.h"

#include <objidl.h>
#include <gdiplus.h>
#include <gtest/gtest.h>
#include <shlwapi.h>
#include <zlib.h>

#include <string>
#include <vector>

using namespace windowkit;

namespace {

void collectPngs(const std::wstring& dir, std::vector<std::wstring>& found) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((dir + L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..")
            continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            collectPngs(dir + name + L"\\", found);
        else if (name.size() > 4 && _wcsicmp(name.c_str() + name.size() - 4, L".png") == 0)
            found.push_back(dir + name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

// The pixels GDI+ decodes from the bytes, as 32-bit ARGB.
bool decodeWithGdiplus(const std::string& bytes, UINT& width, UINT& height, std::vector<DWORD>& argb) {
    IStream* stream = SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    if (!stream)
        return false;
    bool ok = false;
    {
        Gdiplus::Bitmap bitmap(stream);
        width = bitmap.GetWidth();
        height = bitmap.GetHeight();
        Gdiplus::Rect all(0, 0, static_cast<INT>(width), static_cast<INT>(height));
        Gdiplus::BitmapData data{};
        if (bitmap.GetLastStatus() == Gdiplus::Ok &&
            bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) == Gdiplus::Ok) {
            argb.resize(static_cast<size_t>(width) * height);
            for (UINT y = 0; y < height; ++y)
                memcpy(&argb[y * width], static_cast<BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride,
                       width * sizeof(DWORD));
            bitmap.UnlockBits(&data);
            ok = true;
        }
    }
    stream->Release();
    return ok;
}

// The bytes with one header field changed and the header's checksum made
// right again, so that only the field's value can make the reader decline.
std::string withHeaderByte(std::string png, size_t field, unsigned char value) {
    const size_t header = 8 + 4;  // signature, then the chunk's length
    png[header + 4 + field] = static_cast<char>(value);
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(&png[header]), 4 + 13);
    for (int i = 0; i < 4; ++i)
        png[header + 4 + 13 + i] = static_cast<char>(crc >> (24 - 8 * i));
    return png;
}

}  // namespace

// Every picture the skins hold reads to the very pixels GDI+ makes of it.
TEST(Png, EverySkinPictureReadsAsGdiplusReadsIt) {
    CPaintManagerUI manager;  // starts GDI+
    std::vector<std::wstring> files;
    collectPngs(std::wstring(ZP_FIXTURE_DIR) + L"..\\..\\skins\\", files);
    ASSERT_GT(files.size(), 50u);
    for (const std::wstring& file : files) {
        SCOPED_TRACE(testing::PrintToString(file));
        const std::string bytes = test::readFile(file);
        ASSERT_FALSE(bytes.empty());
        UINT w = 0, h = 0, gw = 0, gh = 0;
        std::vector<DWORD> ours, theirs;
        ASSERT_TRUE(DecodePng(bytes, w, h, ours));
        ASSERT_TRUE(decodeWithGdiplus(bytes, gw, gh, theirs));
        EXPECT_EQ(gw, w);
        EXPECT_EQ(gh, h);
        EXPECT_TRUE(ours == theirs);
    }
}

// Kinds the reader does not know, and damaged data, are declined: the kit
// then leaves them to GDI+, which shows what it can of them.
TEST(Png, OtherKindsAndDamagedDataAreDeclined) {
    const std::string good = test::readFile(std::wstring(ZP_FIXTURE_DIR) + L"..\\..\\skins\\assistant\\logo.png");
    UINT w = 0, h = 0;
    std::vector<DWORD> argb;
    ASSERT_TRUE(DecodePng(good, w, h, argb));

    std::string badChecksum = good;
    badChecksum[8 + 4 + 4 + 13] ^= 1;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"16 bits a sample", withHeaderByte(good, 8, 16)},
        {"palette", withHeaderByte(good, 9, 3)},
        {"grey", withHeaderByte(good, 9, 0)},
        {"interlaced", withHeaderByte(good, 12, 1)},
        {"header checksum wrong", badChecksum},
        {"cut short", good.substr(0, good.size() / 2)},
        {"no picture", "not a picture"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(DecodePng(c.bytes, w, h, argb)) << c.name;
}
