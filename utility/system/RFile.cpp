/*
 * Reads a file through one owned handle, logging a failed open but not a failed read.
 */
#include "utility/system/RFile.h"

#include "utility/log/logger.h"

namespace utility {

bool RFile::open(const std::wstring& path) {
    // The new file is opened before the old handle is closed; a failed open still drops the old
    // one.
    file_.reset(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file_) {
        logger::doLog(logger::kError, L"RFile open failed, last error = %d", GetLastError());
        return false;
    }
    return true;
}

int RFile::read2(void* buffer, int count) {
    DWORD n = 0;
    // A negative count would turn into a huge DWORD.
    if (!file_ || count < 0 || !ReadFile(file_.get(), buffer, static_cast<DWORD>(count), &n, nullptr))
        return -1;
    return static_cast<int>(n);
}

void RFile::close() {
    file_.reset();
}

}  // namespace utility
