#pragma once

#include <windows.h>

#include <string>

// The query strings every request to the web services carries, built fresh
// for each request from what is true at that moment.
namespace webquery {

struct Inputs {
    std::wstring openId;     // the channel's open id
    SYSTEMTIME time;         // local time
    bool x64;                // 64-bit Windows
    std::wstring machineId;  // empty while not known
};

// "?pid=...&openID=...&sv=...&t=...&architecture=...&m=..."
std::wstring commonQuery(const Inputs& in);

// "?listtype=...&pagenum=0&pagesize=10&pid=...&openID=...&sv=...&time=...
//  &architecture=...&m=...&sign=..."
std::wstring signedQuery(const std::wstring& listType, const Inputs& in, const std::string& key);

// Fourteen digits: year, month, day, hour, minute, second.
std::wstring timeText(const SYSTEMTIME& time);

// Lower-case hex MD5 of "0" "10" listType timeText key.
std::string signature(const std::wstring& listType, const std::wstring& time, const std::string& key);

}  // namespace webquery
