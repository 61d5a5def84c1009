/*
 * Checks names and paths character by character before they are put on a command line. Package and
 * activity names share the segment scan in isDottedName, while archive paths are split at slashes.
 * The functions keep no state and change nothing; they only accept or refuse.
 */
#include "assistant/emulator/AndroidNames.h"

namespace androidnames {

namespace {

// Limited to ASCII on purpose; a locale-aware test would admit other letters.
bool isLetter(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

bool isNameChar(wchar_t c) {
    return isLetter(c) || (c >= L'0' && c <= L'9') || c == L'_';
}

// Segments separated by single dots, each starting with a letter or "_".
bool isDottedName(const std::wstring& name, size_t from) {
    if (from >= name.size())
        return false;
    bool segmentStart = true;
    for (size_t i = from; i < name.size(); ++i) {
        wchar_t c = name[i];
        if (c == L'.') {
            if (segmentStart)
                return false;
            segmentStart = true;
        } else if (segmentStart) {
            if (!isLetter(c) && c != L'_')
                return false;
            segmentStart = false;
        } else if (!isNameChar(c)) {
            return false;
        }
    }
    // Still true after a trailing dot, so "a.b." is refused.
    return !segmentStart;
}

}  // namespace

bool isValidPackage(const std::wstring& name) {
    // isDottedName accepts a leading "_", so the first character is tested separately here.
    return !name.empty() && isLetter(name[0]) && isDottedName(name, 0);
}

bool isValidActivity(const std::wstring& name) {
    // Skips one leading dot: ".Main" is scanned from "Main", while "." alone leaves nothing and
    // fails.
    return isDottedName(name, !name.empty() && name[0] == L'.' ? 1 : 0);
}

bool isSafeEntryPath(const std::wstring& path) {
    if (path.empty())
        return false;
    size_t start = 0;
    for (;;) {
        size_t end = path.find(L'/', start);
        std::wstring segment = path.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        // Leading, trailing and doubled slashes all produce an empty segment, so "/a", "a/" and
        // "a//b" fail here.
        if (segment.empty() || segment == L"." || segment == L"..")
            return false;
        for (wchar_t c : segment) {
            if (!isNameChar(c) && c != L'-' && c != L'.')
                return false;
        }
        if (end == std::wstring::npos)
            return true;
        start = end + 1;
    }
}

bool isQuotablePath(const std::wstring& path) {
    if (path.empty())
        return false;
    for (wchar_t c : path) {
        // Control characters, line breaks among them, are refused along with the quote.
        if (c == L'"' || c < 0x20)
            return false;
    }
    // A trailing backslash would escape the closing quote.
    return path.back() != L'\\';
}

}  // namespace androidnames
