/*
 * Turns archive entry names into paths below a target folder and writes the entries there. An
 * entry passes two checks before anything is created for it: safeRelativePath judges the name as
 * text, then insideTarget has Windows resolve the joined path and compares the result with the
 * target. Parent folders follow, then the folder or file itself. prepare must succeed before the
 * first extract, because makeParents creates only the levels below the target.
 */
#include "tools/zpunzip/ZipExtractor.h"

#include <windows.h>

#include <cstdio>
#include <vector>

#include "zip/ZipArchive.h"

namespace {

// Takes a copy, since the segment is cut at its first dot, stripped of blanks and put in upper
// case: "con .png" becomes "con ", "con", then "CON" and matches.
bool isDeviceName(std::wstring segment) {
    // Windows maps "NUL.txt" and "con .png" to the device as well.
    size_t dot = segment.find(L'.');
    if (dot != std::wstring::npos)
        segment.resize(dot);
    while (!segment.empty() && segment.back() == L' ')
        segment.pop_back();
    if (segment.empty())
        return false;
    CharUpperBuffW(&segment[0], static_cast<DWORD>(segment.size()));
    static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$", L"CLOCK$"};
    for (const wchar_t* device : kDevices) {
        if (segment == device)
            return true;
    }
    // The ports need exactly one digit after the letters, so "com1.txt" matches and "COM10" does
    // not. Windows also accepts the superscripts 1, 2 and 3 as digits, hence the three character
    // codes.
    if (segment.size() == 4 && (segment.compare(0, 3, L"COM") == 0 || segment.compare(0, 3, L"LPT") == 0)) {
        wchar_t c = segment[3];
        return (c >= L'0' && c <= L'9') || c == 0x00B9 || c == 0x00B2 || c == 0x00B3;
    }
    return false;
}

std::wstring fullPath(const std::wstring& path) {
    // The first call returns the length with the terminating null, the second without it: for
    // "C:\a" 5, then 4. An empty result means the path could not be resolved.
    DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (n == 0)
        return std::wstring();
    std::vector<wchar_t> buffer(n);
    n = GetFullPathNameW(path.c_str(), n, buffer.data(), nullptr);
    return std::wstring(buffer.data(), n);
}

bool sameText(const std::wstring& a, const std::wstring& b) {
    // Ordinal comparison ignoring case is close to how Windows matches file names and does not
    // depend on the user's locale.
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}

}  // namespace

ZipExtractor::ZipExtractor(zpzip::ZipArchive& zip, const std::wstring& targetDir, bool overwrite, bool quiet)
    : zip_(zip), target_(fullPath(targetDir)), overwrite_(overwrite), quiet_(quiet) {
    // Stopping at three characters leaves a drive root such as "C:\" intact.
    while (target_.size() > 3 && (target_.back() == L'\\' || target_.back() == L'/'))
        target_.pop_back();
}

bool ZipExtractor::safeRelativePath(const std::wstring& entryName, std::wstring& relative) {
    relative.clear();
    if (entryName.empty() || entryName[0] == L'/' || entryName[0] == L'\\')
        return false;
    for (wchar_t c : entryName) {
        if (c < 0x20 || wcschr(L"<>:\"|?*", c))
            return false;
    }
    size_t start = 0;
    // "res/icon.png" yields "res" and "icon.png", joined as "res\icon.png". One trailing slash is
    // fine, as the loop ends there, so the folder entry "res/" gives "res"; "a//b" fails on its
    // empty segment. After a refusal relative may hold the segments before the bad one.
    while (start < entryName.size()) {
        size_t end = entryName.find_first_of(L"/\\", start);
        if (end == std::wstring::npos)
            end = entryName.size();
        std::wstring segment = entryName.substr(start, end - start);
        if (segment.empty() || segment == L"." || segment == L".." || segment.back() == L'.' ||
            segment.back() == L' ' || isDeviceName(segment))
            return false;
        if (!relative.empty())
            relative += L'\\';
        relative += segment;
        start = end + 1;
    }
    return true;
}

bool ZipExtractor::prepare() {
    if (target_.empty())
        return false;
    // Missing parents are created one level at a time; only the end result counts.
    for (size_t pos = target_.find(L'\\', 3); pos != std::wstring::npos; pos = target_.find(L'\\', pos + 1))
        CreateDirectoryW(target_.substr(0, pos).c_str(), nullptr);
    CreateDirectoryW(target_.c_str(), nullptr);
    // Creation also fails when the folder exists already, so the attributes decide. They also
    // catch a plain file of that name.
    DWORD attributes = GetFileAttributesW(target_.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        fwprintf(stderr, L"zpunzip: cannot create %ls, error %lu\n", target_.c_str(), GetLastError());
        return false;
    }
    return true;
}

bool ZipExtractor::insideTarget(const std::wstring& path) const {
    std::wstring resolved = fullPath(path);
    // The backslash is part of the prefix so that "C:\out2\x" does not pass as lying in "C:\out".
    // The target folder itself does not count as inside.
    std::wstring prefix = target_ + L"\\";
    return resolved.size() > prefix.size() && sameText(resolved.substr(0, prefix.size()), prefix);
}

bool ZipExtractor::makeParents(const std::wstring& relative) {
    // For "a\b\c.txt" this creates "a" and "a\b"; the last segment is left to the caller. Entries
    // often share folders, so an existing one is no error.
    for (size_t pos = relative.find(L'\\'); pos != std::wstring::npos; pos = relative.find(L'\\', pos + 1)) {
        std::wstring folder = target_ + L"\\" + relative.substr(0, pos);
        if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            fwprintf(stderr, L"zpunzip: cannot create %ls, error %lu\n", folder.c_str(), GetLastError());
            return false;
        }
    }
    return true;
}

bool ZipExtractor::writeFile(const zpzip::ZipEntry& entry, const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        fwprintf(stderr, L"zpunzip: cannot create %ls, error %lu\n", path.c_str(), GetLastError());
        return false;
    }
    bool ok = zip_.extract(entry, [file](const char* data, size_t size) {
        DWORD written = 0;
        return WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) && written == size;
    });
    // The file was opened without sharing, so it must be closed before DeleteFileW can remove it.
    CloseHandle(file);
    if (!ok) {
        // A half-written or damaged file must not look like a good one.
        DeleteFileW(path.c_str());
        fwprintf(stderr, L"zpunzip: %ls\n", zip_.error().c_str());
    }
    return ok;
}

ZipExtractor::Result ZipExtractor::extract(const zpzip::ZipEntry& entry) {
    std::wstring relative;
    if (!safeRelativePath(entry.name, relative)) {
        fwprintf(stderr, L"zpunzip: refused unsafe entry name: %ls\n", entry.name.c_str());
        return kRefused;
    }
    std::wstring path = target_ + L"\\" + relative;
    if (!insideTarget(path)) {
        fwprintf(stderr, L"zpunzip: refused entry outside the target folder: %ls\n", entry.name.c_str());
        return kRefused;
    }
    if (!makeParents(relative))
        return kFailed;
    if (entry.isDirectory()) {
        if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            fwprintf(stderr, L"zpunzip: cannot create %ls, error %lu\n", path.c_str(), GetLastError());
            return kFailed;
        }
        // A folder that was there already counts as extracted, whatever overwrite_ says.
        return kExtracted;
    }
    // Without this test CREATE_ALWAYS in writeFile would empty an existing file.
    if (!overwrite_ && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        if (!quiet_)
            wprintf(L"  skipping: %ls\n", path.c_str());
        return kSkipped;
    }
    if (!quiet_)
        wprintf(L"  inflating: %ls\n", path.c_str());
    return writeFile(entry, path) ? kExtracted : kFailed;
}
