#include "assistant/services/DownloadedProgram.h"

#include "assistant/services/SignatureCheck.h"
#include "utility/log/logger.h"
#include "utility/system/ScopedWin.h"
#include "utility/system/process.h"
#include "utility/system/ufile.h"
#include "utility/system/usystem.h"

using utility::logger;

namespace downloadedprogram {

namespace {

// Opens the program with writes, renames and deletes refused to everyone and
// checks it. The caller holds the answer open until the program's process
// exists, so nothing can change or swap the file between the check and the
// start. Empty when the program may not run; a refused program is deleted.
utility::ScopedHandle openChecked(const std::wstring& path) {
    utility::ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        logger::doLog(logger::kError, L"downloaded program %s cannot be opened: lasterror %d", path.c_str(),
                      static_cast<int>(GetLastError()));
        return file;
    }
    signaturecheck::Result result = signaturecheck::verify(file.get(), path, signaturecheck::publishers());
    if (result == signaturecheck::kTrusted)
        return file;
    logger::doLog(logger::kError, L"downloaded program %s refused: %s", path.c_str(), signaturecheck::describe(result));
    file.reset();
    if (!utility::ufile::removeFile(path))
        logger::doLog(logger::kError, L"refused program %s not deleted: lasterror %d", path.c_str(),
                      static_cast<int>(GetLastError()));
    return file;
}

}  // namespace

void (*beforeStart)(const std::wstring& path) = nullptr;

std::wstring folder() {
    if (utility::usystem::isElevated())
        return utility::ufile::applicationDir();
    wchar_t path[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, path);
    if (length == 0 || length > MAX_PATH) {
        logger::doLog(logger::kError, L"no temporary folder, error = %d", static_cast<int>(GetLastError()));
        return std::wstring();
    }
    return path;
}

bool check(const std::wstring& path) {
    return openChecked(path).valid();
}

bool run(const std::wstring& path, const std::wstring& parameters, DWORD timeoutMs) {
    utility::ScopedHandle checked = openChecked(path);
    if (!checked)
        return false;
    if (beforeStart)
        beforeStart(path);
    return utility::process::execute(path, parameters, false, timeoutMs);
}

bool shell(const std::wstring& path, const std::wstring& parameters) {
    utility::ScopedHandle checked = openChecked(path);
    if (!checked)
        return false;
    if (beforeStart)
        beforeStart(path);
    return utility::process::shell(path, parameters, true, false);
}

}  // namespace downloadedprogram
