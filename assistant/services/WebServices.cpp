/*
 * Reads web settings from the ini file and falls back to a built-in value when an entry is empty
 * or fails its check. The server addresses share one path: read, check the scheme, strip trailing
 * slashes; the host functions then cut the host out of that result. Nothing is cached, so two
 * calls can differ when the file changes between them.
 */
#include "assistant/services/WebServices.h"

#include <errno.h>
#include <stdlib.h>
#include <wctype.h>

#include "utility/log/logger.h"
#include "utility/system/ufile.h"
#include "utility/system/ustring.h"

using utility::logger;

namespace webservices {

namespace {

const wchar_t kSection[] = L"web";
const wchar_t kDefaultSigningKey[] = L"zpmkfeed013";
const DWORD kDefaultReportIntervalMs = 900000;
const DWORD kMinReportIntervalMs = 1000;

// Empty when the value is not set.
std::wstring readSetting(const wchar_t* key) {
    // Room for 511 characters and the closing zero; Windows cuts a longer value off there.
    wchar_t buffer[512] = {};
    GetPrivateProfileStringW(kSection, key, L"", buffer, 512, serviceFile().c_str());
    return buffer;
}

std::wstring server(const wchar_t* key, const wchar_t* builtIn) {
    std::wstring address = readSetting(key);
    if (address.empty())
        address = builtIn;
    else if (!isWebAddress(address)) {
        logger::doLog(logger::kError, L"web setting %s is not an http address, the default is used", key);
        address = builtIn;
    }
    // Callers append paths that begin with a slash, so an entry ending in "host//" has to end in
    // "host" here.
    while (!address.empty() && address.back() == L'/')
        address.pop_back();
    return address;
}

std::wstring hostOf(const std::wstring& address) {
    // The address must contain "://". For an http address start is 7, and a port stays in the
    // answer.
    size_t start = address.find(L"://") + 3;
    size_t end = address.find(L'/', start);
    return address.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
}

bool startsWith(const std::wstring& text, const wchar_t* prefix) {
    size_t n = wcslen(prefix);
    return text.size() > n && _wcsnicmp(text.c_str(), prefix, n) == 0;
}

}  // namespace

std::wstring serviceFile() {
    return utility::ufile::applicationDir() + L"service.ini";
}

bool isWebAddress(const std::wstring& address) {
    return startsWith(address, L"http://") || startsWith(address, L"https://");
}

std::wstring apiServer() {
    return server(L"api", ZP_API_SERVER);
}

std::wstring pageServer() {
    return server(L"page", ZP_PAGE_SERVER);
}

std::wstring feedServer() {
    return server(L"feed", ZP_FEED_SERVER);
}

std::wstring forumServer() {
    return server(L"forum", ZP_FORUM_SERVER);
}

std::wstring siteDomain() {
    std::wstring domain = readSetting(L"site");
    // Lowered before the check, whose set holds only small letters: "Example.COM" passes as
    // "example.com".
    for (wchar_t& c : domain)
        c = static_cast<wchar_t>(towlower(c));
    if (domain.empty() || domain.find_first_not_of(L"abcdefghijklmnopqrstuvwxyz0123456789.-") != std::wstring::npos) {
        if (!domain.empty())
            logger::doLog(logger::kError, L"web setting site %s is not a domain name, the default is used",
                          domain.c_str());
        domain = ZP_SITE_DOMAIN;
    }
    return domain;
}

std::wstring apiHost() {
    return hostOf(apiServer());
}

std::wstring feedHost() {
    return hostOf(feedServer());
}

std::string signingKey() {
    std::wstring key = readSetting(L"signkey");
    return utility::ustring::toString(key.empty() ? std::wstring(kDefaultSigningKey) : key);
}

DWORD onlineReportInterval() {
    std::wstring text = readSetting(L"reportinterval");
    if (text.empty())
        return kDefaultReportIntervalMs;
    // wcstoul alone would take "5000abc" as 5000 and wrap "-1" to a huge interval.
    bool digits = text.find_first_not_of(L"0123456789") == std::wstring::npos;
    // wcstoul sets errno on overflow but never clears it, so an old ERANGE would refuse a good
    // value.
    errno = 0;
    unsigned long ms = wcstoul(text.c_str(), nullptr, 10);
    if (!digits || errno == ERANGE || ms < kMinReportIntervalMs) {
        logger::doLog(logger::kError, L"web setting reportinterval %s is not a number of at least %d ms, the default is used",
                      text.c_str(), static_cast<int>(kMinReportIntervalMs));
        return kDefaultReportIntervalMs;
    }
    return ms;
}

}  // namespace webservices
