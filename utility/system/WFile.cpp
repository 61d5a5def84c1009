/*
 * Collects small writes in memory and hands them to the file in larger pieces. Bytes wait in
 * buffer_ until a flush, a close, a move to the end or a write that does not fit, and the older
 * bytes go out first, so the file keeps the order of the calls. The destructor closes too but
 * cannot report a failed last write.
 */
#include "utility/system/WFile.h"

#include "utility/log/logger.h"

namespace utility {

namespace {

bool writeAll(HANDLE file, const char* data, size_t count) {
    while (count > 0) {
        DWORD chunk = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
        DWORD written = 0;
        // A write of 0 bytes counts as failure, or the loop would never end.
        if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0) {
            logger::doLog(logger::kError, L"WFile write failed, last error = %d", GetLastError());
            return false;
        }
        data += written;
        count -= written;
    }
    return true;
}

}  // namespace

WFile::~WFile() {
    close();
}

bool WFile::create(const std::wstring& path) {
    return openWith(path, CREATE_ALWAYS);
}

bool WFile::open(const std::wstring& path, bool keep) {
    return openWith(path, keep ? OPEN_ALWAYS : CREATE_ALWAYS);
}

bool WFile::openWith(const std::wstring& path, DWORD disposition) {
    close();
    file_.reset(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file_) {
        logger::doLog(logger::kError, L"WFile open failed, last error = %d", GetLastError());
        return false;
    }
    return true;
}

// After open with keep the position is 0: without this call new bytes overwrite the old start.
bool WFile::setStartPointerEnd() {
    if (!flushBuffer())
        return false;
    LARGE_INTEGER zero = {};
    return SetFilePointerEx(file_.get(), zero, nullptr, FILE_END) != FALSE;
}

bool WFile::write(const void* data, size_t count) {
    if (!file_)
        return false;
    const char* bytes = static_cast<const char*>(data);
    if (buffer_.size() + count <= kBufferSize) {
        buffer_.insert(buffer_.end(), bytes, bytes + count);
        return true;
    }
    // With 65000 bytes held, 1000 more would exceed 65536: the 65000 are flushed, then the 1000 go
    // straight to the file.
    return flushBuffer() && writeAll(file_.get(), bytes, count);
}

bool WFile::flushBuffer() {
    if (!file_)
        return false;
    bool ok = writeAll(file_.get(), buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok;
}

bool WFile::close() {
    if (!file_)
        return true;
    bool ok = flushBuffer();
    file_.reset();
    return ok;
}

}  // namespace utility
