#include "installer/ZipExtract.h"

#include "installer/ZipCallBack.h"
#include "utility/system/ScopedWin.h"
#include "utility/system/ufile.h"

#include <windows.h>

#include <vector>

extern "C" {
#include "7z.h"
#include "7zCrc.h"
}

namespace {

// Entry names are copied into a buffer of this many characters; longer names
// are refused instead of cut.
constexpr size_t kNameBufferChars = 260;

void* heapAlloc(ISzAllocPtr, size_t size) {
    return size == 0 ? nullptr : HeapAlloc(GetProcessHeap(), 0, size);
}

void heapFree(ISzAllocPtr, void* address) {
    if (address)
        HeapFree(GetProcessHeap(), 0, address);
}

const ISzAlloc kHeapAlloc = {heapAlloc, heapFree};

// The archive read in place from memory. Look hands out pointers into the
// resource itself, so no byte of the archive is copied before decoding.
struct MemoryLookStream {
    ILookInStream vt;
    const Byte* data;
    size_t size;
    size_t position;
};

MemoryLookStream* self(ILookInStreamPtr p) {
    return Z7_CONTAINER_FROM_VTBL(p, MemoryLookStream, vt);
}

SRes memLook(ILookInStreamPtr p, const void** buf, size_t* size) {
    MemoryLookStream* s = self(p);
    const size_t left = s->size - s->position;
    if (*size > left)
        *size = left;
    *buf = s->data + s->position;
    return SZ_OK;
}

SRes memSkip(ILookInStreamPtr p, size_t offset) {
    MemoryLookStream* s = self(p);
    if (offset > s->size - s->position)
        return SZ_ERROR_INPUT_EOF;
    s->position += offset;
    return SZ_OK;
}

// A read past the end delivers nothing and fails.
SRes memRead(ILookInStreamPtr p, void* buf, size_t* size) {
    MemoryLookStream* s = self(p);
    if (*size > s->size - s->position) {
        *size = 0;
        return SZ_ERROR_INPUT_EOF;
    }
    memcpy(buf, s->data + s->position, *size);
    s->position += *size;
    return SZ_OK;
}

SRes memSeek(ILookInStreamPtr p, Int64* pos, ESzSeek origin) {
    MemoryLookStream* s = self(p);
    Int64 base = 0;
    if (origin == SZ_SEEK_CUR)
        base = static_cast<Int64>(s->position);
    else if (origin == SZ_SEEK_END)
        base = static_cast<Int64>(s->size);
    const Int64 target = base + *pos;
    if (target < 0 || static_cast<UInt64>(target) > s->size)
        return SZ_ERROR_INPUT_EOF;
    s->position = static_cast<size_t>(target);
    *pos = target;
    return SZ_OK;
}

int mapResult(SRes res) {
    switch (res) {
    case SZ_OK: return kZipOk;
    case SZ_ERROR_MEM: return kZipOutOfMemory;
    case SZ_ERROR_NO_ARCHIVE: return kZipNotArchive;
    case SZ_ERROR_UNSUPPORTED: return kZipUnsupported;
    case SZ_ERROR_ARCHIVE: return kZipBadHeaders;
    case SZ_ERROR_CRC: return kZipCrcError;
    case SZ_ERROR_INPUT_EOF: return kZipTruncated;
    default: return kZipDecoderError;
    }
}

// The archive structures and the decoded-block cache, freed on every way out.
struct Archive {
    CSzArEx db;
    UInt32 blockIndex = 0xFFFFFFFF;
    Byte* block = nullptr;
    size_t blockSize = 0;
    Archive() { SzArEx_Init(&db); }
    ~Archive() {
        ISzAlloc_Free(&kHeapAlloc, block);
        SzArEx_Free(&db, &kHeapAlloc);
    }
};

// Writes the bytes to a temporary file beside path and moves it over path;
// the temporary file is deleted when anything fails.
int writeEntry(const std::wstring& path, const Byte* bytes, size_t size) {
    // Windows refuses to replace a read-only file; Wine's rename does not, so
    // the same answer is given here before anything is written.
    const DWORD existing = GetFileAttributesW(path.c_str());
    if (existing != INVALID_FILE_ATTRIBUTES && (existing & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return kZipCreateFailed;
    }
    const std::wstring temp = path + L".zptmp";
    {
        utility::ScopedHandle file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                               FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file)
            return kZipCreateFailed;
        DWORD written = 0;
        const bool wrote = size == 0 || WriteFile(file.get(), bytes, static_cast<DWORD>(size), &written, nullptr);
        // A write cut short succeeds without an error code (Wine does this
        // when the disk fills up mid-file); it is the disk-full case.
        if (wrote && written != size)
            SetLastError(ERROR_DISK_FULL);
        if (!wrote || written != size || !FlushFileBuffers(file.get())) {
            const DWORD error = GetLastError();
            file.reset();
            DeleteFileW(temp.c_str());
            SetLastError(error);
            return kZipWriteFailed;
        }
    }
    if (!MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        const DWORD error = GetLastError();
        DeleteFileW(temp.c_str());
        SetLastError(error);
        return kZipCreateFailed;
    }
    return kZipOk;
}

}  // namespace

bool isSafeEntryName(const std::wstring& name) {
    if (name.empty() || name.size() >= kNameBufferChars)
        return false;
    if (name[0] == L'\\' || name[0] == L'/' || name.find(L':') != std::wstring::npos)
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of(L"\\/", start);
        if (end == std::wstring::npos)
            end = name.size();
        const std::wstring part = name.substr(start, end - start);
        // Windows drops trailing dots and blanks, so ". ." names the parent too.
        if (!part.empty() && part.find_first_not_of(L". ") == std::wstring::npos)
            return false;
        start = end + 1;
    }
    return true;
}

int extractArchive(const void* data, size_t size, const std::wstring& destination, ZipCallBack* callback) {
    MemoryLookStream stream = {{memLook, memSkip, memRead, memSeek}, static_cast<const Byte*>(data), size, 0};
    CrcGenerateTable();
    Archive archive;
    SRes res = SzArEx_Open(&archive.db, &stream.vt, &kHeapAlloc, &kHeapAlloc);
    if (res != SZ_OK)
        return mapResult(res);

    std::wstring root = destination;
    if (!root.empty() && root.back() != L'\\' && root.back() != L'/')
        root += L'\\';
    if (!utility::ufile::makeDir(root))
        return kZipCreateFailed;

    const int count = static_cast<int>(archive.db.NumFiles);
    if (callback)
        callback->onUnziping(std::wstring(), 0, count);

    std::vector<UInt16> nameBuffer;
    for (int i = 0; i < count; ++i) {
        const size_t nameLength = SzArEx_GetFileNameUtf16(&archive.db, i, nullptr);
        if (nameLength == 0 || nameLength > kNameBufferChars)
            return kZipCreateFailed;
        nameBuffer.resize(nameLength);
        SzArEx_GetFileNameUtf16(&archive.db, i, nameBuffer.data());
        std::wstring name(nameBuffer.begin(), nameBuffer.end() - 1);
        if (!isSafeEntryName(name))
            return kZipCreateFailed;
        for (wchar_t& c : name)
            if (c == L'/')
                c = L'\\';
        const std::wstring path = root + name;

        if (SzArEx_IsDir(&archive.db, i)) {
            if (!utility::ufile::makeDir(path))
                return kZipCreateFailed;
        } else {
            size_t offset = 0;
            size_t processed = 0;
            res = SzArEx_Extract(&archive.db, &stream.vt, i, &archive.blockIndex, &archive.block,
                                 &archive.blockSize, &offset, &processed, &kHeapAlloc, &kHeapAlloc);
            if (res != SZ_OK)
                return mapResult(res);
            const std::wstring parent = utility::ufile::parentDir(path);
            if (parent != root && !utility::ufile::makeDir(parent))
                return kZipCreateFailed;
            const int written = writeEntry(path, archive.block + offset, processed);
            if (written != kZipOk)
                return written;
        }

        if (callback) {
            if (callback->isCancel())
                return kZipCancelled;
            callback->onUnziping(name, i, count);
        }
    }
    return kZipOk;
}
