#include <gtest/gtest.h>

#include "assistant/app/CCmdLine.h"

namespace {

struct Case {
    const wchar_t* text;
    const wchar_t* apk;
    bool admin, fromInstall, gamePage;
};

// "张三", "我的 游戏\设置 v8 (1).apk"
#define ZP_USER L"\x5F20\x4E09"
#define ZP_APK L"\x6211\x7684 \x6E38\x620F\\\x8BBE\x7F6E v8 (1).apk"

const Case kCases[] = {
    {L"", L"", false, false, false},
    // The ".apk" command as installed now: the path is one quoted argument.
    {L"apk=\"C:\\Users\\Ann Lee\\a.apk\"", L"C:\\Users\\Ann Lee\\a.apk", false, false, false},
    {L"apk=\"C:\\users\\" ZP_USER L"\\Downloads\\" ZP_APK L"\" --admin",
     L"C:\\users\\" ZP_USER L"\\Downloads\\" ZP_APK, true, false, false},
    {L"\"apk=C:\\a b.apk\"", L"C:\\a b.apk", false, false, false},
    {L"--admin  apk=\"a b.apk\"   --gamepage", L"a b.apk", true, false, true},
    // As earlier installs registered it: unquoted, up to the end, less the
    // relaunch's " --admin".
    {L"apk=C:\\Users\\Ann Lee\\a.apk", L"C:\\Users\\Ann Lee\\a.apk", false, false, false},
    {L"apk=C:\\Users\\Ann Lee\\a.apk --admin", L"C:\\Users\\Ann Lee\\a.apk", true, false, false},
    {L"apk=C:\\My  Games\\a.apk ", L"C:\\My  Games\\a.apk", false, false, false},
    {L"apk=C:\\games\\a.apk --admin", L"C:\\games\\a.apk", true, false, false},
    {L"apk=", L"", false, false, false},
    // Flags are whole arguments: a file or folder name holding one sets nothing.
    {L"apk=\"C:\\x--admin.apk\"", L"C:\\x--admin.apk", false, false, false},
    {L"apk=C:\\x--admin.apk", L"C:\\x--admin.apk", false, false, false},
    {L"apk=\"D:\\a --admin\\--gamepage.apk\"", L"D:\\a --admin\\--gamepage.apk", false, false, false},
    {L"x--adminy --frominstall=1", L"", false, false, false},
    {L"--ADMIN", L"", false, false, false},
    {L"--admin --frominstall --gamepage", L"", true, true, true},
    {L"\"--frominstall\"", L"", false, true, false},
    {L"--gamepage", L"", false, false, true},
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
