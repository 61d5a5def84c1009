/*
 * Checks the text helpers against small fixed inputs: splitting, in-place trimming and
 * lower-casing, formatting, and conversion between wide and narrow text. The tests call static
 * functions on local strings, so they share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "utility/system/ustring.h"

using utility::ustring;

namespace {

TEST(ustring, SplitKeepsEveryPieceInOrder) {
    struct Case {
        std::string text, separator;
        std::vector<std::string> pieces;
    } cases[] = {
        {"9.11.9600.17416", ".", {"9", "11", "9600", "17416"}},
        {"a\r\nb\r\n", "\r\n", {"a", "b", ""}},
        {"..", ".", {"", "", ""}},
        {"", ".", {}},
        {"single", ".", {"single"}},
    };
    for (const Case& c : cases) {
        // The entry already present shows that split appends and keeps what the caller had. The
        // empty text adds no piece at all, while ".." adds three empty ones around its two
        // separators.
        std::vector<std::string> out = {"before"};
        ustring::split(out, c.text, c.separator);
        std::vector<std::string> expected = {"before"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(expected, out) << c.text;
    }
    std::vector<std::wstring> wide;
    ustring::split(wide, L"6.0", L".");
    EXPECT_EQ((std::vector<std::wstring>{L"6", L"0"}), wide);
}

TEST(ustring, TrimAndLowerWorkInPlace) {
    std::string text = " \t\r\nInstall Success\r\n";
    ustring::trim(text);
    EXPECT_EQ("Install Success", text);
    ustring::toLower(text);
    EXPECT_EQ("install success", text);
    text = " \r\n ";
    ustring::trim(text);
    EXPECT_EQ("", text);
}

TEST(ustring, ConversionsRoundTripAndGiveEmptyForEmpty) {
    const std::wstring chinese = L"澄枫手游助手 apk";
    EXPECT_EQ(chinese, ustring::utf8ToWString(ustring::toUtf8(chinese)));
    EXPECT_EQ(L"C:\\a b.apk", ustring::toWString(ustring::toString(L"C:\\a b.apk")));
    EXPECT_EQ(L"", ustring::toWString(""));
    EXPECT_EQ(L"", ustring::utf8ToWString(""));
    // Starts with old content because format must replace it, unlike split, which appends.
    std::wstring out = L"old";
    ustring::format(out, L"%s=%d", L"level", 11001);
    EXPECT_EQ(L"level=11001", out);
}

}  // namespace
