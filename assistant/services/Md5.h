#pragma once

#include <string>

// The MD5 digest of the bytes as 32 lower-case hexadecimal digits; empty when
// the system's hash provider is unavailable.
std::string md5Hex(const std::string& bytes);
