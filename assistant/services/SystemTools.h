#pragma once

#include <string>

// Small system tools several windows use. Main thread only.
namespace systemtools {

// Puts text on the clipboard as Unicode text. The caller has opened the
// clipboard (with the main window as owner); it is closed here in every case.
// Answers whether the text is on the clipboard.
bool copyToClipboard(const std::wstring& text);

// Where downloaded and installed APKs are kept: application folder + "apk\" +
// package + ".apk".
std::wstring apkPath(const std::wstring& package);

// UTF-8 bytes of text up to its first zero, ASCII letters, digits and "."
// kept, every other byte as "%" and two upper-case hexadecimal digits.
std::string urlEncode(const std::wstring& text);

// True for an address of our own sites: a host in our own domain
// (webservices::siteDomain), or an address below the feed server's base
// address.
bool isOwnSiteUrl(const std::wstring& url);

// Deletes our own sites' entries from the WinINet URL cache; other sites'
// entries stay. Answers how many were deleted.
int clearIECache();

// The file name (without ".lnk") a game's desktop shortcut gets: the name
// without path separators, characters Windows forbids, control characters
// and trailing dots and spaces. Empty (refused) when nothing is left or the
// name is a reserved device name.
std::wstring shortcutFileName(const std::wstring& gameName);

// The user's desktop folder, without a trailing backslash; empty when it
// cannot be found.
std::wstring desktopDir();

// A desktop shortcut that starts the game in the emulator: target
// emulator folder + "zpplayer.exe", arguments "package=" + package, the
// game's icon. The caller has initialised COM. Answers the shortcut's path,
// empty when none was made.
std::wstring createGameShortcut(const std::wstring& gameName, const std::wstring& package);

}  // namespace systemtools
