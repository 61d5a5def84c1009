#pragma once

#include <string>

// The elevated installer's rights on the install folder. The default folder
// lies below a drive root, whose rights let every signed-in user create and
// change files; the programs run elevated from there and load libraries and
// "setting.ini" from their folder. So the installer makes the folder (and
// every folder it creates on the way to it) writable by SYSTEM and the
// administrators only, and users may only read and run what is inside. An
// existing folder gets the same rights unless it lies in a program-files
// folder, whose own rights already are so. The game downloads ("apk") and
// icons ("imagecache") stay writable for users: an assistant that runs
// unelevated writes them.
namespace installrights {

// Rights of the install folder and everything inside it (SDDL).
extern const wchar_t kInstallFolderRights[];
// Rights of the folders users may write to inside it (SDDL).
extern const wchar_t kDataFolderRights[];

// Creates or secures the folder and its data folders; false (logged) when a
// folder cannot be made or secured, or is a link.
bool prepareInstallFolder(const std::wstring& folder);

}  // namespace installrights
