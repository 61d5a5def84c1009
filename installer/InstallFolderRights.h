#pragma once

#include <string>

// The elevated installer's rights on the install folder. The default folder
// lies below a drive root, whose rights let every signed-in user create and
// change files; the assistant may run elevated from there and loads
// libraries and its trusted overrides ("service.ini") from its folder. So the
// installer makes the folder (and every folder it creates on the way to it)
// writable by SYSTEM and the administrators only, users may only read and
// run what is inside, and the folder refuses them new files. An existing
// folder gets the same rights unless it lies in a program-files folder,
// whose own rights already are so.
//
// An assistant that runs unelevated still writes a few entries there; each
// gets an entry of its own that lets users change it, nothing more (no
// change of rights or owner): the lists "gamelist.xml" and "packagelist.xml"
// and the user's choices "setting.ini" (made when missing), the game
// downloads "apk" and the icons "imagecache" with what they hold.
namespace installrights {

// Rights of the install folder and everything inside it (SDDL).
extern const wchar_t kInstallFolderRights[];
// The entry added to each entry users may change (SDDL, a file's; a folder's
// is also inherited by what it holds).
extern const wchar_t kUserFileRights[];
extern const wchar_t kUserFolderRights[];

// The writable entries, by name inside the install folder.
extern const wchar_t* const kUserFiles[3];
extern const wchar_t* const kUserFolders[2];

// Creates or secures the folder; false (logged) when a folder cannot be made
// or secured, or is a link. Called before anything is put inside.
bool prepareInstallFolder(const std::wstring& folder);

// Makes the writable entries that are missing (a list as an empty list) and
// gives each its users' entry; false (logged) on the first that fails or is
// a link. Called once the programs are in place.
bool openUserEntries(const std::wstring& folder);

}  // namespace installrights
