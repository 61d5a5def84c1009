#pragma once

#include <string>

namespace zpzip {
class ZipArchive;
struct ZipEntry;
}

// Writes archive entries below one target folder and nowhere else.
class ZipExtractor {
public:
    enum Result { kExtracted, kSkipped, kRefused, kFailed };

    ZipExtractor(zpzip::ZipArchive& zip, const std::wstring& targetDir, bool overwrite, bool quiet);

    // Creates the target folder; false when it cannot be created.
    bool prepare();
    Result extract(const zpzip::ZipEntry& entry);

    // The entry name as a relative Windows path, or false when the name could
    // write outside the target folder or name something other than a file:
    // absolute and UNC paths, drive letters and streams (":"), "." and ".."
    // segments, empty segments, segments Windows would trim (trailing dot or
    // blank), reserved characters and device names.
    static bool safeRelativePath(const std::wstring& entryName, std::wstring& relative);

private:
    bool insideTarget(const std::wstring& path) const;
    bool makeParents(const std::wstring& relative);
    bool writeFile(const zpzip::ZipEntry& entry, const std::wstring& path);

    zpzip::ZipArchive& zip_;
    std::wstring target_;  // full path, no trailing backslash
    bool overwrite_;
    bool quiet_;
};
