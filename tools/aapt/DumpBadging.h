#pragma once

#include <string>

namespace zpaapt {

// "aapt dump badging APK": the badging text goes to out, messages to errors.
// Answers the exit code: 0 done, 1 the APK cannot be read (out may hold the
// lines printed before the failure).
int dumpBadging(const std::wstring& apkPath, std::string& out, std::string& errors);

}  // namespace zpaapt
