#pragma once

#include <string>
#include <string_view>

namespace utility {

// Whole-file rewrites that survive a crash or a full disk: the bytes go to
// "<path>.tmp" beside the target, are flushed to the disk, and the temporary
// file then replaces the target in one step. A reader (or the next start)
// finds either the old file or the new one, whole, never a mix.
class atomicfile {
public:
    // False (logged with the system error code) when any step fails; the
    // target is then untouched and the temporary file removed.
    static bool write(const std::wstring& path, std::string_view bytes);
};

}  // namespace utility
