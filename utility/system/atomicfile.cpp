#include "utility/system/atomicfile.h"

#include <windows.h>

#include <algorithm>

#include "utility/log/logger.h"
#include "utility/system/ScopedWin.h"

namespace utility {

namespace {

bool writeAll(HANDLE file, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

}  // namespace

bool atomicfile::write(const std::wstring& path, std::string_view bytes) {
    std::wstring temp = path + L".tmp";
    {
        ScopedHandle file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            logger::doLog(logger::kError, L"create temp file %s failed, error = %d", temp.c_str(), GetLastError());
            return false;
        }
        if (!writeAll(file.get(), bytes) || !FlushFileBuffers(file.get())) {
            DWORD error = GetLastError();
            file.reset();
            DeleteFileW(temp.c_str());
            logger::doLog(logger::kError, L"write temp file %s failed, error = %d", temp.c_str(), error);
            return false;
        }
    }
    if (!MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DWORD error = GetLastError();
        DeleteFileW(temp.c_str());
        logger::doLog(logger::kError, L"replace file %s failed, error = %d", path.c_str(), error);
        return false;
    }
    return true;
}

}  // namespace utility
