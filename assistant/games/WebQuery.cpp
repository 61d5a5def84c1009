/*
 * Builds the query strings for web requests, one plain and one signed. The overloads without
 * Inputs collect this PC's current values and pass them to the overloads that take them, which
 * depend only on their arguments. Both kinds share the product, version and identity parts, and
 * outside values go through escape() before they are joined in.
 */
#include "assistant/games/WebQuery.h"

#include <stdio.h>

#include "assistant/base/Preferences.h"
#include "assistant/services/Md5.h"
#include "assistant/services/WebServices.h"
#include "assistant/services/ZPStatics.h"
#include "utility/system/ustring.h"
#include "utility/system/usystem.h"

namespace webquery {

namespace {

const wchar_t kProductId[] = L"zphelper";
const wchar_t kVersionCode[] = L"010013";

std::wstring identityPart(const Inputs& in) {
    return std::wstring(L"&architecture=") + (in.x64 ? L"x64" : L"x86") + L"&m=" + escape(in.machineId);
}

}  // namespace

std::wstring timeText(const SYSTEMTIME& t) {
    wchar_t text[32];
    // Each part after the year is padded to two digits, so 7:08:09 ends the text as 070809 and the
    // length stays fixed.
    _snwprintf(text, 32, L"%4d%.2d%.2d%.2d%.2d%.2d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
               t.wSecond);
    // _snwprintf leaves out the terminator when the text fills the buffer.
    text[31] = L'\0';
    return text;
}

std::string signature(const std::wstring& listType, const std::wstring& time, const std::string& key) {
    // The leading 0 and 10 equal the pagenum and pagesize that signedQuery sends, so a change to
    // either has to be made in both places. The std::string is needed because two literals cannot
    // be joined with +.
    return md5Hex("0" + std::string("10") + utility::ustring::toString(listType) +
                  utility::ustring::toString(time) + key);
}

std::wstring commonQuery(const Inputs& in) {
    return std::wstring(L"?pid=") + kProductId + L"&openID=" + escape(in.openId) + L"&sv=" +
           kVersionCode + L"&t=" + timeText(in.time) + identityPart(in);
}

std::wstring signedQuery(const std::wstring& listType, const Inputs& in, const std::string& key) {
    // Formatted once, so that the time sent and the time signed are the same text.
    std::wstring time = timeText(in.time);
    return L"?listtype=" + listType + L"&pagenum=0&pagesize=10&pid=" + kProductId + L"&openID=" +
           escape(in.openId) + L"&sv=" + kVersionCode + L"&time=" + time + identityPart(in) + L"&sign=" +
           utility::ustring::toWString(signature(listType, time, key));
}

Inputs currentInputs(const std::wstring& machineId) {
    Inputs in;
    in.openId = preferences::channelOpenId();
    GetLocalTime(&in.time);
    in.x64 = utility::usystem::architecture64();
    in.machineId = machineId;
    return in;
}

std::wstring commonQuery() {
    return commonQuery(currentInputs(ZPStatics::instance().machineId()));
}

std::wstring signedQuery(const std::wstring& listType) {
    return signedQuery(listType, currentInputs(ZPStatics::instance().machineId()), webservices::signingKey());
}

std::wstring escape(const std::wstring& value) {
    static const char kHex[] = "0123456789ABCDEF";
    std::wstring out;
    // The bytes must be unsigned: a negative char would give a negative index into kHex below. The
    // letter é is the two bytes C3 and A9 and becomes %C3%A9.
    for (unsigned char c : utility::ustring::toUtf8(value)) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<wchar_t>(c);
        } else {
            out += L'%';
            out += static_cast<wchar_t>(kHex[c >> 4]);
            out += static_cast<wchar_t>(kHex[c & 15]);
        }
    }
    return out;
}

}  // namespace webquery
