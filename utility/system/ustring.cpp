/*
 * Converts text between UTF-16 and the ANSI or UTF-8 code page, and formats, splits, lowercases
 * and trims strings. The four conversions differ only in the code page they pass to two private
 * helpers, and both split overloads share one template. No state is kept between calls.
 */
#include "utility/system/ustring.h"

#include <windows.h>

#include <stdarg.h>
#include <stdio.h>

namespace utility {

namespace {

// The first call measures, the second fills a string of exactly that size. The length is passed
// explicitly, so no terminator is counted and embedded nulls survive.
std::string narrow(UINT codePage, const std::wstring& text) {
    // The API treats a length of zero as an error, so empty text never reaches it.
    if (text.empty())
        return std::string();
    int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                nullptr, nullptr);
    if (n <= 0)
        return std::string();
    std::string out(n, '\0');
    WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr,
                        nullptr);
    return out;
}

std::wstring widen(UINT codePage, const std::string& text) {
    if (text.empty())
        return std::wstring();
    int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0)
        return std::wstring();
    std::wstring out(n, L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
    return out;
}

template <class S>
void splitInto(std::vector<S>& out, const S& text, const S& separator) {
    if (text.empty())
        return;
    // An empty separator would match at pos without moving it, and the loop would never end.
    if (separator.empty()) {
        out.push_back(text);
        return;
    }
    // "a,,b" split at "," appends "a", "" and "b"; a trailing separator, as in "a,", leaves a
    // final empty piece.
    size_t pos = 0;
    for (size_t at; (at = text.find(separator, pos)) != S::npos; pos = at + separator.size())
        out.push_back(text.substr(pos, at - pos));
    out.push_back(text.substr(pos));
}

}  // namespace

std::string ustring::toString(const std::wstring& text) {
    return narrow(CP_ACP, text);
}

std::wstring ustring::toWString(const std::string& text) {
    return widen(CP_ACP, text);
}

std::wstring ustring::utf8ToWString(const std::string& text) {
    return widen(CP_UTF8, text);
}

std::string ustring::toUtf8(const std::wstring& text) {
    return narrow(CP_UTF8, text);
}

void ustring::format(std::wstring& out, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    // Measuring uses up an argument list, so it works on a copy and args stays fresh for the real
    // formatting.
    va_list copy;
    va_copy(copy, args);
    int n = _vscwprintf(format, copy);
    va_end(copy);
    if (n < 0) {
        out.clear();
    } else {
        // One extra place for the terminator, which assign then leaves out. Since out changes only
        // after formatting, an argument may point into its old text.
        std::vector<wchar_t> buffer(n + 1);
        _vsnwprintf(buffer.data(), buffer.size(), format, args);
        out.assign(buffer.data(), n);
    }
    va_end(args);
}

void ustring::split(std::vector<std::string>& out, const std::string& text, const std::string& separator) {
    splitInto(out, text, separator);
}

void ustring::split(std::vector<std::wstring>& out, const std::wstring& text, const std::wstring& separator) {
    splitInto(out, text, separator);
}

void ustring::toLower(std::string& text) {
    for (char& c : text) {
        // Only ASCII letters change, whatever the locale; the bytes of multi-byte UTF-8 characters
        // stay as they are.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
}

void ustring::trim(std::string& text) {
    static const char kBlank[] = " \t\r\n";
    size_t first = text.find_first_not_of(kBlank);
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    size_t last = text.find_last_not_of(kBlank);
    // For "  ab " first is 2 and last is 3, so two characters are kept.
    text = text.substr(first, last - first + 1);
}

}  // namespace utility
