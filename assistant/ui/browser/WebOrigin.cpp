/*
 * Takes an address apart from left to right (scheme, authority, user part, port) and joins the
 * lower-case pieces again. An empty result means there is no origin, so callers test for it before
 * they compare two results.
 */
#include "assistant/ui/browser/WebOrigin.h"

#include <cwctype>

namespace pubfunc {

std::wstring webOrigin(const std::wstring& url) {
    const size_t schemeEnd = url.find(L"://");
    if (schemeEnd == std::wstring::npos)
        return std::wstring();
    std::wstring scheme = url.substr(0, schemeEnd);
    for (wchar_t& c : scheme)
        c = static_cast<wchar_t>(towlower(c));
    std::wstring port;
    if (scheme == L"http")
        port = L"80";
    else if (scheme == L"https")
        port = L"443";
    else
        return std::wstring();

    const size_t start = schemeEnd + 3;
    const size_t end = url.find_first_of(L"/?#\\", start);
    std::wstring authority = url.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    // "user:password@" names no host of its own: "http://trusted@evil/" is evil.
    const size_t at = authority.rfind(L'@');
    if (at != std::wstring::npos)
        authority.erase(0, at + 1);
    std::wstring host = authority;
    const size_t colon = authority.rfind(L':');
    // A colon inside brackets belongs to an IPv6 address: "[::1]" has no port, "[::1]:8080" has
    // one.
    if (colon != std::wstring::npos && authority.find(L']', colon) == std::wstring::npos) {
        host = authority.substr(0, colon);
        const std::wstring given = authority.substr(colon + 1);
        // "host:" keeps the default port.
        if (given.find_first_not_of(L"0123456789") != std::wstring::npos)
            return std::wstring();
        // The number drops leading zeros, so "0080" equals 80; six digits cannot overflow stoul.
        if (!given.empty())
            port = std::to_wstring(std::stoul(given.substr(0, 6)));
    }
    if (host.empty())
        return std::wstring();
    for (wchar_t& c : host)
        c = static_cast<wchar_t>(towlower(c));
    return scheme + L"://" + host + L":" + port;
}

}  // namespace pubfunc
