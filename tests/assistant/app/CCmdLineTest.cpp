#include <gtest/gtest.h>

#include "assistant/app/CCmdLine.h"

namespace {

struct Case {
    const wchar_t* text;
    const wchar_t* apk;
    bool admin, fromInstall, gamePage;
};

const Case kCases[] = {
    {L"", L"", false, false, false},
    {L"apk=C:\\games\\a.apk --admin", L"C:\\games\\a.apk", true, false, false},
    {L"apk=C:\\My Games\\a.apk", L"C:\\My", false, false, false},
    {L"apk=\"C:\\a.apk\"", L"\"C:\\a.apk\"", false, false, false},
    {L"x--adminy", L"", true, false, false},
    {L"--ADMIN", L"", false, false, false},
    {L"--admin --frominstall --gamepage", L"", true, true, true},
    {L"--gamepage", L"", false, false, true},
    {L"apk=", L"", false, false, false},
    {L"--admin apk=a.apk apk=b.apk", L"a.apk", true, false, false},
};

TEST(CCmdLine, ParsesEachCase) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "text: " << testing::PrintToString(std::wstring(c.text)));
        CCmdLine cmd;
        cmd.parse(c.text);
        EXPECT_EQ(std::wstring(c.apk), cmd.apk);
        EXPECT_EQ(c.admin, cmd.admin);
        EXPECT_EQ(c.fromInstall, cmd.fromInstall);
        EXPECT_EQ(c.gamePage, cmd.gamePage);
    }
}

}  // namespace
