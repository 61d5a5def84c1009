#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace utility {

// Argument strings as a program receives them: the command line without the
// program's name.
class cmdline {
public:
    // The arguments, split and unquoted as CommandLineToArgvW does.
    static std::vector<std::wstring> split(const std::wstring& arguments);
    // text as one argument: quoted, with the backslashes before the closing
    // quote doubled so that a folder's trailing separator stays a separator.
    static std::wstring quote(const std::wstring& text);
    // The value of the option prefix ("apk=", "--path="); false when no
    // argument begins with it. A quoted value is that one argument. An
    // unquoted one, as earlier versions wrote it, falls apart at its blanks:
    // it then runs to the end of the string, less the flags (whole arguments)
    // that follow it there.
    static bool value(const std::wstring& arguments, const std::wstring& prefix,
                      std::initializer_list<const wchar_t*> flags, std::wstring& value);
};

}  // namespace utility
