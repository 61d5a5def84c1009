#pragma once

#include <string>

// The installer's command line.
struct InstallArgs {
    // The install folder the window shows and uses.
    std::wstring path;
    // Started by the assistant's updater ("--path=" with an accepted folder).
    bool fromUpdate = false;
    // "--silence": no window, no assistant started afterwards.
    bool silent = false;

    // Reads the arguments "--silence" and "--path=FOLDER" (the folder quoted,
    // or unquoted up to the end as earlier assistants passed it). The updater's folder is taken only when it is the
    // registered install folder or already holds the assistant: the installer
    // writes into it and starts the assistant from it, so no other folder is
    // accepted from a command line. path keeps defaultFolder otherwise.
    void parse(const std::wstring& commandLine, const std::wstring& defaultFolder,
               const std::wstring& registeredFolder);
};
