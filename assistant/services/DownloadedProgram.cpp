#include "assistant/services/DownloadedProgram.h"

#include "utility/log/logger.h"
#include "utility/system/process.h"
#include "utility/system/ufile.h"

namespace downloadedprogram {

bool run(const std::wstring& path, const std::wstring& parameters, DWORD timeoutMs) {
    if (!utility::ufile::pathFileExist(path)) {
        utility::logger::doLog(utility::logger::kError, L"downloaded program missing: %s", path.c_str());
        return false;
    }
    return utility::process::execute(path, parameters, false, timeoutMs);
}

}  // namespace downloadedprogram
