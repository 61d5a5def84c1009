/*
 * Splits a command line into tokens and derives the run mode and the install path from them.
 * Options are matched as whole tokens and in exact case; their order matters only for the value
 * after -path.
 */
#include "uninstaller/UninstallOptions.h"

#include <algorithm>

#include "utility/system/ufile.h"

namespace {

bool isSeparator(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'=';
}

}  // namespace

std::vector<std::wstring> splitCommandLine(const std::wstring& commandLine) {
    std::vector<std::wstring> tokens;
    size_t i = 0;
    const size_t n = commandLine.size();
    while (i < n) {
        if (isSeparator(commandLine[i])) {
            ++i;
            continue;
        }
        // A quote opens a quoted token only at a token's start; inside a bare token it stays as
        // text. So -path="C:\A B" gives -path, cut at '=', and then C:\A B.
        if (commandLine[i] == L'"') {
            const size_t close = commandLine.find(L'"', i + 1);
            if (close != std::wstring::npos) {
                tokens.push_back(commandLine.substr(i + 1, close - i - 1));
                i = close + 1;
                continue;
            }
            // A quote without a partner is dropped; the rest reads as usual.
            ++i;
            continue;
        }
        size_t end = i;
        while (end < n && !isSeparator(commandLine[end]))
            ++end;
        tokens.push_back(commandLine.substr(i, end - i));
        i = end;
    }
    return tokens;
}

UninstallOptions parseUninstallOptions(const std::wstring& commandLine) {
    const std::vector<std::wstring> tokens = splitCommandLine(commandLine);
    auto has = [&tokens](const wchar_t* option) {
        return std::find(tokens.begin(), tokens.end(), option) != tokens.end();
    };
    UninstallOptions options;
    auto path = std::find(tokens.begin(), tokens.end(), L"-path");
    // The token after the first -path is taken whatever it is; a trailing -path leaves the path
    // empty.
    if (path != tokens.end() && path + 1 != tokens.end())
        options.path = *(path + 1);
    // Without an existing path a delete option ends in kModeNormal; -silence does not depend on
    // it.
    const bool pathExists = !options.path.empty() && utility::ufile::pathFileExist(options.path);

    if (has(L"-silence"))
        options.mode = kModeSilent;
    else if (has(L"-delete") && pathExists)
        options.mode = kModeDelete;
    else if (has(L"-silencedelete") && pathExists)
        options.mode = kModeSilentDelete;
    return options;
}
