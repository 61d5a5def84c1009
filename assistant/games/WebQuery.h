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

// "?pid=...&openID=...&sv=...&t=...&architecture=...&m=..."; the open id and
// the machine identity are escaped.
std::wstring commonQuery(const Inputs& in);

// "?listtype=...&pagenum=0&pagesize=10&pid=...&openID=...&sv=...&time=...
//  &architecture=...&m=...&sign=..."
std::wstring signedQuery(const std::wstring& listType, const Inputs& in, const std::string& key);

// Fourteen digits: year, month, day, hour, minute, second.
std::wstring timeText(const SYSTEMTIME& time);

// Lower-case hex MD5 of "0" "10" listType timeText key.
std::string signature(const std::wstring& listType, const std::wstring& time, const std::string& key);

// The inputs of this PC at this moment: the channel's open id, the local time
// and the architecture, with the given machine identity.
Inputs currentInputs(const std::wstring& machineId);

// The two queries for this PC now, the signed one with the configured signing
// key. The machine identity comes from the statistics service; the calling
// thread waits up to 3000 ms for it (empty when it is not known by then).
std::wstring commonQuery();
std::wstring signedQuery(const std::wstring& listType);

// Percent-encodes the UTF-8 bytes of value except letters, digits and "-._~",
// so a value from outside can never add or change a query parameter.
std::wstring escape(const std::wstring& value);

}  // namespace webquery
