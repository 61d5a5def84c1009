#include "utility/system/atomicfile.h"

#include <algorithm>

#include "utility/log/logger.h"

namespace utility {

atomicfile::atomicfile(const std::wstring& path) : path_(path), temp_(path + L".tmp") {
    file_.reset(CreateFileW(temp_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file_) {
        DWORD error = GetLastError();
        failed_ = true;
        logger::doLog(logger::kError, L"create temp file %s failed, error = %d", temp_.c_str(), error);
    }
}

atomicfile::~atomicfile() {
    discard();
}

void atomicfile::fail(const wchar_t* what, const std::wstring& file, DWORD error) {
    failed_ = true;
    discard();
    logger::doLog(logger::kError, L"%s %s failed, error = %d", what, file.c_str(), static_cast<int>(error));
}

// Closes and removes the temporary file while it is still ours.
void atomicfile::discard() {
    if (!file_)
        return;
    file_.reset();
    DeleteFileW(temp_.c_str());
}

bool atomicfile::append(std::string_view bytes) {
    while (!failed_ && !bytes.empty()) {
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 20));
        DWORD written = 0;
        if (!WriteFile(file_.get(), bytes.data(), chunk, &written, nullptr) || written == 0)
            fail(L"write temp file", temp_, GetLastError());
        bytes.remove_prefix(written);
    }
    return !failed_;
}

bool atomicfile::commit() {
    if (failed_)
        return false;
    if (!FlushFileBuffers(file_.get())) {
        fail(L"write temp file", temp_, GetLastError());
        return false;
    }
    file_.reset();
    if (!MoveFileExW(temp_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DWORD error = GetLastError();
        DeleteFileW(temp_.c_str());
        fail(L"replace file", path_, error);
        return false;
    }
    return true;
}

bool atomicfile::write(const std::wstring& path, std::string_view bytes) {
    atomicfile file(path);
    return file.append(bytes) && file.commit();
}

}  // namespace utility
