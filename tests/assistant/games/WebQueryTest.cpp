#include <gtest/gtest.h>

#include "assistant/games/WebQuery.h"

namespace {

webquery::Inputs inputs(bool x64, const wchar_t* machineId) {
    webquery::Inputs in;
    in.openId = L"100";
    in.time = SYSTEMTIME{2026, 12, 0, 13, 19, 5, 2, 999};
    in.x64 = x64;
    in.machineId = machineId;
    return in;
}

TEST(WebQuery, TimeTextIsFourteenDigits) {
    SYSTEMTIME t = {2026, 1, 0, 2, 3, 4, 5, 0};
    EXPECT_EQ(L"20260102030405", webquery::timeText(t));
}

TEST(WebQuery, CommonQuery) {
    EXPECT_EQ(L"?pid=zphelper&openID=100&sv=010013&t=20261213190502&architecture=x64&m=2-abc",
              webquery::commonQuery(inputs(true, L"2-abc")));
    EXPECT_EQ(L"?pid=zphelper&openID=100&sv=010013&t=20261213190502&architecture=x86&m=",
              webquery::commonQuery(inputs(false, L"")));
}

// Expected signatures computed independently (Python's hashlib over the
// concatenated bytes).
TEST(WebQuery, SignedQueryAndItsSignature) {
    EXPECT_EQ(
        L"?listtype=99&pagenum=0&pagesize=10&pid=zphelper&openID=100&sv=010013&time=20261213190502"
        L"&architecture=x64&m=2-abc&sign=29bec36b8b0b272ef4ea6889ef3f0a9b",
        webquery::signedQuery(L"99", inputs(true, L"2-abc"), "zpmkfeed013"));
    EXPECT_EQ("d867ea05a71e1e7600b5e6ee84bc070b",
              webquery::signature(L"997", L"20260102030405", "ABCDEFGHIJK"));
}

// Open id and identity come from files a user can edit; whatever they hold
// stays one value of its own parameter.
TEST(WebQuery, OutsideValuesAreEscaped) {
    struct Case {
        const wchar_t* value;
        const wchar_t* escaped;
    } cases[] = {
        {L"2-0aF.b_c~", L"2-0aF.b_c~"},
        {L"1&sign=x", L"1%26sign%3Dx"},
        {L"a b\r\nHost: evil", L"a%20b%0D%0AHost%3A%20evil"},
        {L"\u6f84/?#%", L"%E6%BE%84%2F%3F%23%25"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.escaped, webquery::escape(c.value)) << c.escaped;
        webquery::Inputs in = inputs(true, c.value);
        in.openId = c.value;
        EXPECT_EQ(std::wstring(L"?pid=zphelper&openID=") + c.escaped +
                      L"&sv=010013&t=20261213190502&architecture=x64&m=" + c.escaped,
                  webquery::commonQuery(in));
    }
}

TEST(WebQuery, SignatureChangesWithTheSecond) {
    std::string a = webquery::signature(L"10", L"20261213190502", "zpmkfeed013");
    std::string b = webquery::signature(L"10", L"20261213190503", "zpmkfeed013");
    EXPECT_NE(a, b);
    for (const std::string& s : {a, b}) {
        ASSERT_EQ(32u, s.size());
        EXPECT_EQ(std::string::npos, s.find_first_not_of("0123456789abcdef"));
    }
}

}  // namespace
