/*
 * Reads the command line into the install folder and two flags, and takes a folder from it only if
 * that is the registered one or already holds the program. Folders are compared through folderKey,
 * so D:/Games/ and d:\games count as the same.
 */
#include "installer/InstallArgs.h"

#include "utility/log/logger.h"
#include "utility/system/cmdline.h"

#include <windows.h>

#include <algorithm>
#include <vector>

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
    // Set first, so each early return below leaves the default folder and no update.
    path = defaultFolder;
    fromUpdate = false;
    const std::vector<std::wstring> arguments = utility::cmdline::split(commandLine);
    silent = std::find(arguments.begin(), arguments.end(), L"--silence") != arguments.end();
    std::wstring folder;
    if (!utility::cmdline::value(commandLine, L"--path=", {L"--silence"}, folder))
        return;
    // Without the empty test, a path of separators alone would match a missing registration, since
    // both keys are empty.
    const bool registered = !registeredFolder.empty() && folderKey(folder) == folderKey(registeredFolder);
    if (folder.size() < 3 || (!registered && !holdsAssistant(folder))) {
        utility::logger::doLog(utility::logger::kError, L"--path=%s is neither the install folder nor holds the assistant; ignored",
                               folder.c_str());
        return;
    }
    path = folder;
    fromUpdate = true;
}
