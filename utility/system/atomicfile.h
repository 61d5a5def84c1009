#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "utility/system/ScopedWin.h"

namespace utility {

// Whole-file rewrites that survive a crash or a full disk: the bytes go to
// "<path>.tmp" beside the target, are flushed to the disk, and the temporary
// file, given the target's own rights, then replaces the target in one step.
// A reader (or the next start) finds either the old file or the new one,
// whole, never a mix.
//
// The bytes may come in pieces (append), so that a large file needs no copy
// of itself in memory; nothing changes the target before commit().
//
// A folder may let a user change a file but not create one beside it; then
// the temporary file is refused (refused()) and the caller may rewrite the
// target in place (kInPlace): the bytes go straight into the existing file,
// which commit() cuts to their length and flushes. That is not safe against
// a crash: the caller keeps a whole copy elsewhere first.
class atomicfile {
public:
    enum Mode { kReplace, kInPlace };

    // Creates the temporary file (kInPlace: opens the existing target); a
    // failure is logged and makes commit() fail.
    explicit atomicfile(const std::wstring& path, Mode mode = kReplace);
    // Removes the temporary file unless it was committed.
    ~atomicfile();
    atomicfile(const atomicfile&) = delete;
    atomicfile& operator=(const atomicfile&) = delete;

    // False (logged once) when these or earlier bytes could not be written.
    bool append(std::string_view bytes);
    // Flushes the temporary file and moves it over the target, waiting up to
    // half a second for another program to let go of the target. False
    // (logged with the system error code) when any step failed; the target is
    // then untouched and the temporary file removed.
    bool commit();

    // The whole file in one piece.
    static bool write(const std::wstring& path, std::string_view bytes);

    // True when the folder denied the temporary file.
    bool refused() const { return refused_; }

private:
    void keepRights();
    void fail(const wchar_t* what, const std::wstring& file, DWORD error);
    void discard();

    std::wstring path_;
    std::wstring temp_;
    ScopedHandle file_;
    bool failed_ = false;
    bool refused_ = false;
};

}  // namespace utility
