#pragma once

#include <string>

// Names that come from APK files and web pages end up in the emulator tools'
// command lines; only values that cannot change what a command does pass.
namespace androidnames {

// A Java-style package name: dot-separated segments of letters, digits and
// "_", each starting with a letter.
bool isValidPackage(const std::wstring& name);

// An activity class name, fully qualified or starting with ".".
bool isValidActivity(const std::wstring& name);

// A path inside an APK: a plain relative path of letters, digits and "_-./"
// with no empty, "." or ".." segment.
bool isSafeEntryPath(const std::wstring& path);

// A Windows path that can stand between double quotes on a command line.
bool isQuotablePath(const std::wstring& path);

}  // namespace androidnames
