#pragma once

#include <windows.h>

#include <string>

#include "uninstaller/FileCleaner.h"
#include "uninstaller/RunningCheck.h"

class IUninstallNotify;

// The uninstaller's work apart from the window: the running check, the
// staged copy that does the deleting, and the file cleaner.
class UninstallWorker {
public:
    explicit UninstallWorker(IUninstallNotify* notify) : cleaner_(notify), check_(notify) {}

    // Stored with a trailing backslash.
    void setInstallDir(const std::wstring& path);
    const std::wstring& installDir() const { return installDir_; }
    void setSilent(bool silent) { silent_ = silent; }
    void clearNotify();

    void startRunningCheck() { check_.start(installDir_); }
    // Copies this program into a fresh staging folder and starts the copy
    // with "-delete" (or "-silencedelete") for the install folder; does not
    // wait for it. False when the copy could not be started.
    bool prepareUninstall();
    void startFileCleaner(bool async);

    // "<program files>\Morlex\setup\": below it each run stages its copy.
    static std::wstring stagingRoot();
    // Starts the program at path with the parameters as its whole command
    // line, only when path names the same file as the handle held open.
    static bool startHeldCopy(HANDLE held, const std::wstring& path, const std::wstring& parameters);
    // The access rights of a staging folder (SDDL).
    static const wchar_t kStagingFolderRights[];
    // A new folder that only SYSTEM and the administrators can write to;
    // false when it exists already or cannot be made.
    static bool createStagingFolder(const std::wstring& path);
    // This program runs from a staging folder.
    static bool runsStaged();
    // A staged copy cannot delete its own program while it runs: a helper
    // started here removes the staging folder once this process has ended.
    static void removeStagingFolderAfterExit();

private:
    bool silent_ = false;
    std::wstring installDir_;
    FileCleaner cleaner_;
    RunningCheck check_;
};
