#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace windowkit {

// Decodes the PNG kinds skins are made of (8 bits a sample, RGB or RGBA, not
// interlaced) into 32-bit ARGB pixels, top row first, as GDI+ lays out
// PixelFormat32bppARGB. False for any other kind and for damaged data: the
// caller then leaves the picture to GDI+. Spares the process the system's
// image decoders, which stay resident once loaded.
bool DecodePng(const std::string& bytes, UINT& width, UINT& height, std::vector<DWORD>& argb);

}  // namespace windowkit
