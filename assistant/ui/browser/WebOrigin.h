#pragma once

#include <string>

namespace pubfunc {

// "scheme://host:port" of an http or https address, lower case, with the
// scheme's default port filled in; empty for anything else. Two addresses
// of one origin give the same text.
std::wstring webOrigin(const std::wstring& url);

}  // namespace pubfunc
