#include "installer/InstallArgs.h"

#include "utility/log/logger.h"

#include <windows.h>

namespace {

// Lower case without trailing separators, for comparing folders.
std::wstring folderKey(const std::wstring& folder) {
    std::wstring key = folder;
    for (wchar_t& c : key)
        c = c == L'/' ? L'\\' : static_cast<wchar_t>(towlower(c));
    while (!key.empty() && key.back() == L'\\')
        key.pop_back();
    return key;
}

bool holdsAssistant(const std::wstring& folder) {
    const DWORD attributes = GetFileAttributesW((folderKey(folder) + L"\\zpmarket.exe").c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

void InstallArgs::parse(const std::wstring& commandLine, const std::wstring& defaultFolder,
                        const std::wstring& registeredFolder) {
    path = defaultFolder;
    silent = commandLine.find(L"--silence") != std::wstring::npos;
    fromUpdate = false;
    const std::wstring key = L"--path=";
    const size_t at = commandLine.find(key);
    if (at == std::wstring::npos)
        return;
    const size_t start = at + key.size();
    const size_t end = commandLine.find(L' ', start);
    const std::wstring folder = commandLine.substr(start, end == std::wstring::npos ? end : end - start);
    const bool registered = !registeredFolder.empty() && folderKey(folder) == folderKey(registeredFolder);
    if (folder.size() < 3 || (!registered && !holdsAssistant(folder))) {
        utility::logger::doLog(utility::logger::kError, L"--path=%s is neither the install folder nor holds the assistant; ignored",
                               folder.c_str());
        return;
    }
    path = folder;
    fromUpdate = true;
}
