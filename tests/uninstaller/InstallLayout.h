#pragma once

#include <windows.h>

#include <string>

// What the installer leaves on a machine, laid out by hand for the uninstaller
// tests: the install folder with the product's programs, the registry
// entries, the shortcuts, the file type and the URL scheme.
namespace layout {

extern const wchar_t kProductName[];  // 澄枫手游助手
extern const wchar_t kProductKey[];   // HKCU
extern const wchar_t kUninstallKey[];  // ...\Uninstall\zpassistant (HKCU and HKLM)
extern const wchar_t kNamedUninstallKey[];  // ...\Uninstall\澄枫手游助手 (HKLM)
extern const wchar_t kRunKey[];

// A folder of stand-ins: "zpmarket.exe" is the test child program (so it can
// run from there), "zputility.dll" the real library, "zpmkuninst.exe" the
// built uninstaller; the folder has no trailing backslash.
void fillInstallFolder(const std::wstring& folder);
// Registry, shortcuts, file type and URL scheme pointing at folder.
void registerInstall(const std::wstring& folder);
// Takes away whatever registerInstall left (tests end clean).
void unregisterAll();

std::wstring shellFolder(int csidl);
bool keyExists(HKEY root, const wchar_t* key);
bool valueExists(HKEY root, const wchar_t* key, const wchar_t* value);
void setString(HKEY root, const wchar_t* key, const wchar_t* value, const std::wstring& data);

// "<program files>\Morlex\setup", where the uninstaller stages its copy,
// and the number of folders in it (a staged copy that removed itself leaves 0).
std::wstring stagingRoot();
int stagedCopies();

// A symbolic link made on the Linux side (Wine shows it as a reparse point),
// pointing at target; answers whether it appeared.
bool makeUnixLink(const std::wstring& link, const std::wstring& target);

}  // namespace layout
