#pragma once

#include <string>

namespace utility {

// Files and folders. Paths are wide strings.
class ufile {
public:
    // Folder of the running executable, with a trailing backslash.
    static std::wstring applicationDir();
    // The user's roaming application-data folder, without a trailing separator.
    static std::wstring appdataDir();
    // One trailing separator is dropped; then the text up to and including the
    // last backslash (or, without one, the last slash); empty without either.
    static std::wstring parentDir(const std::wstring& path);
    static bool pathFileExist(const std::wstring& path);
    // Creates the folder and every missing parent; an existing folder is success.
    static bool makeDir(const std::wstring& path);
    // Deletes the folder and everything below it. A junction or symbolic link
    // inside is removed as a link; what it points to is never touched.
    static bool removeDir(const std::wstring& path);
    static bool removeFile(const std::wstring& path);
    static bool copyFile(const std::wstring& source, const std::wstring& destination, bool failIfExists);
    // flags are MoveFileEx's (MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED = 3).
    static bool moveFile(const std::wstring& source, const std::wstring& destination, unsigned flags);
    static bool getFileSize(const std::wstring& path, unsigned long long& size);
};

}  // namespace utility
