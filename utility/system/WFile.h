#pragma once

#include <string>
#include <vector>

#include "utility/system/ScopedWin.h"

namespace utility {

// A file opened for writing through a write buffer. Destroying it closes it
// like close does.
class WFile {
public:
    static constexpr size_t kBufferSize = 65536;

    WFile() = default;
    ~WFile();
    WFile(const WFile&) = delete;
    WFile& operator=(const WFile&) = delete;

    // Creates the file, emptying an existing one.
    bool create(const std::wstring& path);
    // keep true: opens the file without emptying it, creating it when
    // missing. keep false: as create.
    bool open(const std::wstring& path, bool keep);
    // Moves the write position to the end of the file.
    bool setStartPointerEnd();
    // Appends at the write position, through the buffer.
    bool write(const void* data, size_t count);
    // False when the buffered bytes could not all be written.
    bool flushBuffer();
    // Writes out the buffer and closes; false when that write failed.
    bool close();

private:
    bool openWith(const std::wstring& path, DWORD disposition);

    ScopedHandle file_;
    std::vector<char> buffer_;
};

}  // namespace utility
