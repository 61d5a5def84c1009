/*
 * Feeds literal strings to the layout kit's text parsers and compares the results, with no window
 * and no file on disk. Single attribute values go through functions that return success and fill
 * an output argument. Whole layouts go through a parser object that loads UTF-8 text once and then
 * offers either a tree of nodes or an error message with a position.
 */
#include "windowkit/UIAttr.h"
#include "windowkit/UIMarkup.h"
#include "windowkit/UIResource.h"

#include <gtest/gtest.h>

using namespace windowkit;

// Eight digits carry their own alpha, while six are taken as opaque, so #C2C7CF becomes
// 0xFFC2C7CF. A plain decimal number is used as it stands: 16777215 is 0x00FFFFFF, with no alpha
// added.
TEST(UIAttr, Colours) {
    struct Case {
        const wchar_t* text;
        bool ok;
        DWORD value;
    } cases[] = {
        {L"#FFC3C7D3", true, 0xFFC3C7D3}, {L"0xff485976", true, 0xFF485976}, {L"#00FFFFFF", true, 0x00FFFFFF},
        {L"#FF19c0a2", true, 0xFF19C0A2}, {L"#C2C7CF", true, 0xFFC2C7CF},     {L"16777215", true, 16777215},
        {L"#", false, 0},                 {L"0xZZ", false, 0},                {L"red", false, 0},
        {L"", false, 0},
    };
    for (const Case& c : cases) {
        // The marker value shows that a refused text leaves the caller's variable as it was;
        // starting from zero would hide a parser that clears it.
        DWORD value = 0x12345678;
        EXPECT_EQ(c.ok, UIAttr::parseColor(c.text, value)) << c.text;
        EXPECT_EQ(c.ok ? c.value : 0x12345678u, value) << c.text;
    }
}

TEST(UIAttr, RectsSizesNumbersAndBooleans) {
    RECT rc{};
    EXPECT_TRUE(UIAttr::parseRect(L"5,0,15,0", rc));
    EXPECT_EQ((RECT{5, 0, 15, 0}).right, rc.right);
    // Blanks around a number and negative numbers are accepted, but there must be exactly four
    // numbers.
    EXPECT_TRUE(UIAttr::parseRect(L" 0, -10 ,0,0", rc));
    EXPECT_EQ(-10, rc.top);
    EXPECT_FALSE(UIAttr::parseRect(L"1,2,3", rc));
    EXPECT_FALSE(UIAttr::parseRect(L"1,2,3,4,5", rc));
    EXPECT_FALSE(UIAttr::parseRect(L"a,b,c,d", rc));

    SIZE sz{};
    EXPECT_TRUE(UIAttr::parseSize(L"386,172", sz));
    EXPECT_EQ(386, sz.cx);
    EXPECT_EQ(172, sz.cy);
    EXPECT_FALSE(UIAttr::parseSize(L"386", sz));

    int n = 0;
    EXPECT_TRUE(UIAttr::parseInt(L"-3", n));
    EXPECT_EQ(-3, n);
    // Trailing characters refuse the number, so a value with a unit does not quietly become 3.
    EXPECT_FALSE(UIAttr::parseInt(L"3px", n));

    bool b = false;
    EXPECT_TRUE(UIAttr::parseBool(L"TRUE", b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(UIAttr::parseBool(L"false", b));
    EXPECT_FALSE(b);
    EXPECT_FALSE(UIAttr::parseBool(L"yes", b));
}

TEST(UIAttr, Images) {
    // A value without name='...' pairs is the file name itself, and no source rectangle is set.
    TImageInfo plain;
    ASSERT_TRUE(UIAttr::parseImage(L"app_icon.png", plain));
    EXPECT_EQ(L"app_icon.png", plain.file);
    EXPECT_FALSE(plain.hasSource);

    TImageInfo full;
    ASSERT_TRUE(UIAttr::parseImage(
        L"file='msg\\button_normal.png' source='0,0,10,10' dest='26,23,50,47' corner='4,4,4,4' mask='0xffff00ff'", full));
    EXPECT_EQ(L"msg\\button_normal.png", full.file);
    EXPECT_TRUE(full.hasSource);
    EXPECT_EQ(10, full.source.right);
    EXPECT_TRUE(full.hasDest);
    EXPECT_EQ(26, full.dest.left);
    EXPECT_EQ(47, full.dest.bottom);
    EXPECT_EQ(4, full.corner.bottom);
    EXPECT_TRUE(full.hasMask);
    EXPECT_EQ(0xFFFF00FFu, full.mask);

    TImageInfo bad;
    // One bad part refuses the whole image: a rectangle of two numbers, a missing file, or a quote
    // that is never closed.
    EXPECT_FALSE(UIAttr::parseImage(L"file='a.png' source='1,2'", bad));
    EXPECT_FALSE(UIAttr::parseImage(L"source='0,0,1,1'", bad));
    EXPECT_FALSE(UIAttr::parseImage(L"file='a.png", bad));
}

TEST(UIMarkup, ReadsElementsAttributesAndEntities) {
    CMarkup markup;
    ASSERT_TRUE(markup.Load("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                            "<!-- a layout -->\n"
                            "<Window size='386,172'>\n"
                            "  <Label name=\"a\" text=\"&lt;b&gt;&amp;&quot;&#x4E2D;&#25991;\" />\n"
                            "  <HorizontalLayout><!-- inside --><Button text='\xE7\xA1\xAE\xE5\xAE\x9A'/>"
                            "</HorizontalLayout>\n"
                            "</Window>\n"))
        << std::string(markup.GetLastError().begin(), markup.GetLastError().end());
    const CMarkupNode& root = markup.GetRoot();
    EXPECT_EQ(L"Window", root.name);
    ASSERT_NE(nullptr, root.GetAttribute(L"size"));
    EXPECT_EQ(L"386,172", *root.GetAttribute(L"size"));
    // Comments and the blank text between elements make no nodes, so the indexes below count
    // elements alone.
    ASSERT_EQ(2u, root.children.size());
    // Hexadecimal and decimal references mix freely: 25991 is 0x6587.
    EXPECT_EQ(L"<b>&\"\x4E2D\x6587", *root.children[0].GetAttribute(L"text"));
    ASSERT_EQ(1u, root.children[1].children.size());
    EXPECT_EQ(L"\x786E\x5B9A", *root.children[1].children[0].GetAttribute(L"text"));
    EXPECT_EQ(nullptr, root.children[0].GetAttribute(L"missing"));
}

TEST(UIMarkup, RejectsBrokenLayouts) {
    const char* broken[] = {
        "",
        "<Window>",
        "<Window></Windows>",
        "<Window a='1></Window>",
        "<Window a=1/>",
        "<Window a='&bogus;'/>",
        "<Window/><Window/>",
        "<!-- open",
    };
    for (const char* text : broken) {
        CMarkup markup;
        EXPECT_FALSE(markup.Load(text)) << text;
        EXPECT_FALSE(markup.GetLastError().empty()) << text;
    }
}

// Digits may be padded with zeros. A code above 0xFFFF becomes two UTF-16 units: 0x1F600 less
// 0x10000 is 0xF600, whose upper ten bits, 0x3D, give D83D and whose lower ten, 0x200, give DE00.
TEST(UIMarkup, DecodesCharacterReferencesOfAnyLength) {
    const struct {
        const char* value;
        const wchar_t* decoded;
    } cases[] = {
        {"&#X4E2D;&#x4e2d;", L"\x4E2D\x4E2D"},
        {"&#0000000065;", L"A"},
        {"&#x1F600;", L"\xD83D\xDE00"},
        {"a&amp;b", L"a&b"},
    };
    for (const auto& c : cases) {
        CMarkup markup;
        ASSERT_TRUE(markup.Load(std::string("<W a='") + c.value + "'/>")) << c.value;
        EXPECT_EQ(c.decoded, *markup.GetRoot().GetAttribute(L"a")) << c.value;
    }
}

// Offsets count bytes of the UTF-8 text, so a layout's editor can find them.
TEST(UIMarkup, SaysWhyAndWhereALayoutIsBroken) {
    // In the first case the three-byte character counts as three, which puts the ampersand at 14
    // rather than 12. A bad reference is reported at its ampersand, not at the wrong digit. The
    // DOCTYPE case stops at 28 because the declaration is taken to end at the first '>', at 27,
    // and the ']' after it starts no element.
    const struct {
        const char* text;
        const wchar_t* error;
    } cases[] = {
        {"<W t='\xE4\xB8\xAD' a='&#0;'/>", L"bad character reference at offset 14"},
        {"<W a='&#xD800;'/>", L"bad character reference at offset 6"},
        {"<W a='&#x41 ;'/>", L"bad character reference at offset 6"},
        {"<W a='&nbsp;'/>", L"unknown entity at offset 6"},
        {"<W a='&lt'/>", L"unterminated entity at offset 6"},
        {"<W/>text", L"content after the root element at offset 4"},
        {"<W><![CDATA[x]]></W>", L"name expected at offset 4"},
        {"<W a-\xE4\xB8\xAD!='1'/>", L"'=' expected at offset 8"},
        {"<!DOCTYPE W [<!ENTITY e 'x'>]><W/>", L"no root element at offset 28"},
        {"<W/><!-- x", L"unterminated comment at offset 4"},
        {"<?xml", L"unterminated declaration at offset 0"},
    };
    for (const auto& c : cases) {
        CMarkup markup;
        EXPECT_FALSE(markup.Load(c.text)) << c.text;
        EXPECT_EQ(c.error, markup.GetLastError()) << c.text;
    }
}

TEST(UIResource, NormalisesPaths) {
    // Separators become forward slashes, while a leading slash, doubled slashes and single dots
    // drop out.
    EXPECT_EQ(L"msg/msg_background.png", CResourceManager::NormalizePath(L"msg\\msg_background.png"));
    EXPECT_EQ(L"msg/button_normal.png", CResourceManager::NormalizePath(L"/msg//./button_normal.png"));
    EXPECT_EQ(L"a.xml", CResourceManager::NormalizePath(L"a.xml"));
}
