#include "assistant/games/WebQuery.h"

#include <stdio.h>

#include "assistant/services/Md5.h"
#include "utility/system/ustring.h"

namespace webquery {

namespace {

const wchar_t kProductId[] = L"zphelper";
const wchar_t kVersionCode[] = L"010013";

std::wstring identityPart(const Inputs& in) {
    return std::wstring(L"&architecture=") + (in.x64 ? L"x64" : L"x86") + L"&m=" + in.machineId;
}

}  // namespace

std::wstring timeText(const SYSTEMTIME& t) {
    wchar_t text[32];
    _snwprintf(text, 32, L"%4d%.2d%.2d%.2d%.2d%.2d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
               t.wSecond);
    text[31] = L'\0';
    return text;
}

std::string signature(const std::wstring& listType, const std::wstring& time, const std::string& key) {
    return md5Hex("0" + std::string("10") + utility::ustring::toString(listType) +
                  utility::ustring::toString(time) + key);
}

std::wstring commonQuery(const Inputs& in) {
    return std::wstring(L"?pid=") + kProductId + L"&openID=" + in.openId + L"&sv=" + kVersionCode +
           L"&t=" + timeText(in.time) + identityPart(in);
}

std::wstring signedQuery(const std::wstring& listType, const Inputs& in, const std::string& key) {
    std::wstring time = timeText(in.time);
    return L"?listtype=" + listType + L"&pagenum=0&pagesize=10&pid=" + kProductId + L"&openID=" +
           in.openId + L"&sv=" + kVersionCode + L"&time=" + time + identityPart(in) + L"&sign=" +
           utility::ustring::toWString(signature(listType, time, key));
}

}  // namespace webquery
