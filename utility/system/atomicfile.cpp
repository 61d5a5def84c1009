#include "utility/system/atomicfile.h"

#include <aclapi.h>

#include <algorithm>

#include "utility/log/logger.h"

namespace utility {

namespace {

// Whoever holds the target open (a virus scanner, a backup, another program
// reading it) keeps it from being replaced until it lets go: the move is tried
// again for a short while before the save fails.
const int kReplaceTries = 10;
const DWORD kReplaceRetryMs = 50;

bool isHeldOpen(DWORD error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
}

}  // namespace

atomicfile::atomicfile(const std::wstring& path, Mode mode)
    : path_(path), temp_(mode == kReplace ? path + L".tmp" : std::wstring()) {
    const std::wstring& target = mode == kReplace ? temp_ : path_;
    file_.reset(CreateFileW(target.c_str(), GENERIC_WRITE | (mode == kReplace ? WRITE_DAC : 0), 0, nullptr,
                            mode == kReplace ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file_) {
        DWORD error = GetLastError();
        failed_ = true;
        refused_ = mode == kReplace && error == ERROR_ACCESS_DENIED;
        logger::doLog(logger::kError, L"create %s %s failed, error = %d", mode == kReplace ? L"temp file" : L"file",
                      target.c_str(), error);
    } else if (mode == kReplace) {
        keepRights();
    }
}

// The new file gets the target's own rights, which a move would not carry
// over: users may be let change a file of a folder they may not write to.
// Without a target the new file keeps the folder's.
void atomicfile::keepRights() {
    PACL dacl = nullptr;
    ScopedLocal<PSECURITY_DESCRIPTOR> descriptor;
    if (GetNamedSecurityInfoW(path_.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                              nullptr, descriptor.receive()) != ERROR_SUCCESS)
        return;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor.get(), &control, &revision);
    const SECURITY_INFORMATION what =
        DACL_SECURITY_INFORMATION |
        ((control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION);
    const DWORD result = SetSecurityInfo(file_.get(), SE_FILE_OBJECT, what, nullptr, nullptr, dacl, nullptr);
    if (result != ERROR_SUCCESS)
        logger::doLog(logger::kError, L"keep rights of %s failed, error = %d", path_.c_str(), static_cast<int>(result));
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
    if (!temp_.empty())
        DeleteFileW(temp_.c_str());
}

bool atomicfile::append(std::string_view bytes) {
    while (!failed_ && !bytes.empty()) {
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 20));
        DWORD written = 0;
        if (!WriteFile(file_.get(), bytes.data(), chunk, &written, nullptr) || written == 0)
            fail(L"write file", temp_.empty() ? path_ : temp_, GetLastError());
        bytes.remove_prefix(written);
    }
    return !failed_;
}

bool atomicfile::commit() {
    if (failed_)
        return false;
    if (temp_.empty()) {
        if (!SetEndOfFile(file_.get()) || !FlushFileBuffers(file_.get())) {
            fail(L"write file", path_, GetLastError());
            return false;
        }
        file_.reset();
        return true;
    }
    if (!FlushFileBuffers(file_.get())) {
        fail(L"write temp file", temp_, GetLastError());
        return false;
    }
    file_.reset();
    for (int attempt = 1;; ++attempt) {
        if (MoveFileExW(temp_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD error = GetLastError();
        if (attempt == kReplaceTries || !isHeldOpen(error)) {
            DeleteFileW(temp_.c_str());
            fail(L"replace file", path_, error);
            return false;
        }
        Sleep(kReplaceRetryMs);
    }
}

bool atomicfile::write(const std::wstring& path, std::string_view bytes) {
    atomicfile file(path);
    return file.append(bytes) && file.commit();
}

}  // namespace utility
