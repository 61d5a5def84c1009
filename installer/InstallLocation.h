#pragma once

#include <string>

// Where the installer puts the product, whether a folder typed by the user
// is acceptable, and the programs that would lock the install folder.
class InstallLocation {
public:
    // "InstallDir" of the product's registry key, exactly as stored; empty
    // when there is none.
    static std::wstring registeredFolder();
    // The registered folder; without
    // one, "Morlex\assistant\" on the fixed drive with the most usable space.
    static std::wstring defaultInstallFolder();
    // A drive root with free space followed by non-empty folder names free
    // of the characters Windows forbids.
    static bool isValidPath(const std::wstring& path);
    // Megabytes available to this user on the drive of path; 0 when unknown.
    static double freeMegabytes(const std::wstring& path);
    // The folder stored when the user picks or types text while current is
    // shown: a valid folder is normalised, ends with "\" and names
    // "assistant"; an invalid one is kept as typed so the page can show it.
    static std::wstring applyInstallFolder(const std::wstring& current, const std::wstring& text);
    // True when a process runs the executable name (any letter case).
    static bool isProcessRunning(const std::wstring& exeName);
    // Ends every process but this one running the executable name (any
    // letter case) and waits, at most 5 seconds, until they have ended.
    static void killProcess(const std::wstring& exeName);
    // The drive (such as "D:\") with the most usable space; empty when none.
    static std::wstring maxFreeSpaceDrive();
};
