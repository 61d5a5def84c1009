#pragma once

#include <string>

// The text as UTF-8 with every byte other than an ASCII letter, digit or "."
// written as "%" and two upper-case hexadecimal digits.
std::wstring urlEncode(const std::wstring& text);
