#pragma once

#include <string>

namespace utility {

class ufile {
public:
    // Folder of the running executable, with a trailing backslash.
    static std::wstring applicationDir();
    // The user's roaming application-data folder, without a trailing separator.
    static std::wstring appdataDir();
    // Creates the folder and every missing parent; an existing folder is success.
    static bool makeDir(const std::wstring& path);
};

}  // namespace utility
