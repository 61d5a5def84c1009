#pragma once

#include <cstddef>
#include <string>

class ZipCallBack;

// Result codes of extractArchive; 0 is success.
enum ZipResult {
    kZipOk = 0,
    kZipDecoderError = 1000,
    kZipCancelled = 1001,
    kZipOutOfMemory = 1002,
    kZipNotArchive = 1003,
    kZipUnsupported = 1004,
    kZipBadHeaders = 1005,
    kZipCrcError = 1006,
    kZipCreateFailed = 1007,
    kZipWriteFailed = 1008,
    kZipTruncated = 1009,
};

// Writes every entry of the 7z archive held in memory below destination
// (created with its parents when missing). Each file is decoded and checked
// against its CRC, written under a temporary name beside its final one and
// then moved into place, so a failure never leaves a half-written file. An
// entry whose name would leave destination (absolute, drive or stream colon,
// "..") stops the extraction with kZipCreateFailed. callback may be null.
int extractArchive(const void* data, size_t size, const std::wstring& destination, ZipCallBack* callback);

// True when an archive entry name stays below the folder it is extracted to.
bool isSafeEntryName(const std::wstring& name);
