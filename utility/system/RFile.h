#pragma once

#include <string>

#include "utility/system/ScopedWin.h"

namespace utility {

// A file opened for reading; writers and deleters may share it.
class RFile {
public:
    bool open(const std::wstring& path);
    // Up to count bytes; 0 at the end of the file, -1 on a read error.
    int read2(void* buffer, int count);
    void close();

private:
    ScopedHandle file_;
};

}  // namespace utility
