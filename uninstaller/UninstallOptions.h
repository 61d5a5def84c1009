#pragma once

#include <string>
#include <vector>

// The run modes of the uninstaller, chosen from its command line.
enum UninstallMode {
    kModeNormal = 0,        // ask, check, stage a copy and relaunch it
    kModeSilent = 1,        // stage a copy at once; it deletes silently
    kModeDelete = 2,        // the staged copy: delete "-path", show progress
    kModeSilentDelete = 3,  // the staged copy of a silent run
};

struct UninstallOptions {
    UninstallMode mode = kModeNormal;
    std::wstring path;  // the value of "-path"
};

// Blanks, tabs, line feeds and '=' separate tokens; a token that starts with
// a double quote runs to the next one, without the quotes.
std::vector<std::wstring> splitCommandLine(const std::wstring& commandLine);

// "-silence" wins, then "-delete", then "-silencedelete"; the two delete
// modes need a "-path" that exists.
UninstallOptions parseUninstallOptions(const std::wstring& commandLine);
