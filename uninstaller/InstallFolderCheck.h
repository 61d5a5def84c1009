#pragma once

#include <string>

// The uninstaller runs elevated and deletes a whole folder tree, so it first
// makes sure the folder is really this product's install folder: one that
// holds the product's programs, whatever the registry names. Drive roots,
// the Windows folder, the program-files folders, the user's profile and its
// known folders, and every folder above one of them are never accepted. The
// refusal reason is logged.
bool isProductInstallFolder(const std::wstring& folder);

// The full long form of an existing folder without a trailing backslash;
// empty when the path does not name a folder.
std::wstring normalizeFolder(const std::wstring& folder);

// Case-insensitive equality of two paths.
bool samePath(const std::wstring& a, const std::wstring& b);
