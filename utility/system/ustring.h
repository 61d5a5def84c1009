#pragma once

#include <string>
#include <vector>

namespace utility {

// String conversions and small text helpers. Narrow strings are in the ANSI
// code page unless the operation says UTF-8.
class ustring {
public:
    static std::string toString(const std::wstring& text);
    static std::wstring toWString(const std::string& text);
    static std::wstring utf8ToWString(const std::string& text);
    static std::string toUtf8(const std::wstring& text);
    // printf-style, C runtime rules (%s is a wide string); replaces out.
    static void format(std::wstring& out, const wchar_t* format, ...);
    // Appends the pieces between separators, empty pieces included; an empty
    // text has no pieces.
    static void split(std::vector<std::string>& out, const std::string& text, const std::string& separator);
    static void split(std::vector<std::wstring>& out, const std::wstring& text, const std::wstring& separator);
    static void toLower(std::string& text);
    // Removes blanks, tabs, CR and LF at both ends.
    static void trim(std::string& text);
};

}  // namespace utility
