#pragma once

#include <windows.h>

#include <string>

namespace utility {

// One open registry key. Sub-key paths and value names are ANSI strings.
// Every operation on values answers -1 while no key is open, otherwise the
// Windows error code (0 = success).
class RegKey {
public:
    RegKey() = default;
    ~RegKey();
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;

    // Opens root\subKey with the access mask, closing any key held before.
    long RegRegOpen(HKEY root, const std::string& subKey, REGSAM access);
    // Creates or opens root\subKey (non-volatile) for reading and writing.
    long RegCreate(HKEY root, const std::string& subKey);

    // A string value up to the first zero byte; value is left as it was on
    // an error.
    long RegRead(const std::string& name, std::string& value);
    long RegRead(const std::string& name, DWORD& value);
    // The same read through the wide API, for values that may hold a path:
    // the ANSI one turns letters outside the ANSI code page into '?'.
    long RegRead(const std::wstring& name, std::wstring& value);
    long RegWrite(const std::string& name, const std::string& value);
    long RegWrite(const std::string& name, DWORD value);

    // Deletes subKey below the open key with everything beneath it. An empty
    // subKey is refused: it would name the open key itself.
    long RegRemove(const std::string& subKey);

    void RegRegClose();

private:
    HKEY key_ = nullptr;
};

}  // namespace utility
