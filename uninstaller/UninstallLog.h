#pragma once

#include <stdarg.h>

#include <string>

// The uninstaller's own small log: "%APPDATA%\Morlex\log\<name>", UTF-16LE
// with a byte-order mark, one "[yyyy-mm-dd hh:mm:ss] message" line per call.
// Lines come from every thread; each is one file write.
namespace uninstlog {

// Largest file that is appended to; a bigger (or empty) one starts afresh
// when the first line of a run opens it.
constexpr unsigned long kKeepLimit = 1048576;

// The file name inside the log folder ("setup.log" until set).
void setFileName(const std::wstring& name);
// A full path instead of the log folder and name.
void setPath(const std::wstring& path);

// printf-style wide formatting (%s takes a wide string).
void log(const wchar_t* format, ...);
void logV(const wchar_t* format, va_list args);

}  // namespace uninstlog
