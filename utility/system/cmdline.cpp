/*
 * Reads options out of an argument string and quotes text for one. An option's value is first
 * sought in the raw string, where an unquoted path with blanks is still in one piece; only when
 * that finds nothing does the string go through split, which resolves the quotes.
 */
#include "utility/system/cmdline.h"

#include "utility/log/logger.h"
#include "utility/system/ScopedWin.h"

#include <windows.h>
#include <shellapi.h>

namespace utility {

namespace {

bool isBlank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

bool endsWith(const std::wstring& text, const std::wstring& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Where prefix begins an argument written without quotes; npos when it
// begins none.
size_t unquotedAt(const std::wstring& arguments, const std::wstring& prefix) {
    // A match counts only at the start or after a blank, and not when a quote follows the prefix.
    // Both "apk=C:\a b" in quotes and apk="C:\a b" are thus left to split.
    for (size_t at = arguments.find(prefix); at != std::wstring::npos; at = arguments.find(prefix, at + 1)) {
        const size_t after = at + prefix.size();
        if ((at == 0 || isBlank(arguments[at - 1])) && (after == arguments.size() || arguments[after] != L'"'))
            return at;
    }
    return std::wstring::npos;
}

}  // namespace

std::vector<std::wstring> cmdline::split(const std::wstring& arguments) {
    std::vector<std::wstring> out;
    // CommandLineToArgvW reads its first word by the rules of a program's
    // path; the arguments follow a name of its own.
    const std::wstring line = L"program " + arguments;
    int count = 0;
    ScopedLocal<LPWSTR*> argv(CommandLineToArgvW(line.c_str(), &count));
    if (!argv) {
        logger::doLog(logger::kError, L"CommandLineToArgvW failed, lastError = %d", static_cast<int>(GetLastError()));
        return out;
    }
    // Index 0 is the made-up program name.
    for (int i = 1; i < count; ++i)
        out.emplace_back(argv.get()[i]);
    return out;
}

std::wstring cmdline::quote(const std::wstring& text) {
    std::wstring out = L"\"" + text;
    for (size_t i = text.size(); i > 0 && text[i - 1] == L'\\'; --i)
        out += L'\\';
    return out + L"\"";
}

bool cmdline::value(const std::wstring& arguments, const std::wstring& prefix,
                    std::initializer_list<const wchar_t*> flags, std::wstring& value) {
    const size_t at = unquotedAt(arguments, prefix);
    if (at != std::wstring::npos) {
        value = arguments.substr(at + prefix.size());
        // Each pass trims blanks and cuts flags until none is left, so their order does not
        // matter. With the flag --silent, "C:\My Files\a.apk --silent" loses the flag, then the
        // blank before it.
        for (bool cut = true; cut;) {
            while (!value.empty() && isBlank(value.back()))
                value.pop_back();
            cut = false;
            for (const wchar_t* flag : flags) {
                const std::wstring tail = flag;
                // The flag must be shorter than the value and follow a blank: a value that merely
                // ends in the same letters, or is the flag itself, stays whole.
                if (value.size() > tail.size() && endsWith(value, tail) &&
                    isBlank(value[value.size() - tail.size() - 1])) {
                    value.resize(value.size() - tail.size());
                    cut = true;
                }
            }
        }
        return true;
    }
    for (const std::wstring& argument : split(arguments)) {
        if (argument.compare(0, prefix.size(), prefix) == 0) {
            value = argument.substr(prefix.size());
            return true;
        }
    }
    return false;
}

}  // namespace utility
