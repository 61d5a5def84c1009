/*
 * Feeds texts to the parser and checks the tree, the decoded values and the error message that
 * come out. parse hands over a private copy of the text, and parseOk also expects success and
 * returns the root without its parser. After a failed parse, takeRoot still gives the part of the
 * tree that was read, which the tests on truncated and too deeply nested input rely on.
 */
#include <gtest/gtest.h>

#include "utility/xml/XmlParser.h"

using utility::XmlElement;
using utility::XmlParser;

namespace {

// The buffer is exactly as long as the text and has no terminator, so the parser has to stop by
// the length it is given. Ownership of the buffer moves into the parser.
bool parse(XmlParser& parser, std::wstring_view text) {
    std::unique_ptr<wchar_t[]> copy(new wchar_t[text.size()]);
    text.copy(copy.get(), text.size());
    return parser.parse(std::move(copy), text.size());
}

// The parser is destroyed on return, so the root has to stay usable without it. A failed parse is
// recorded but does not stop the caller's test.
std::unique_ptr<XmlElement> parseOk(std::wstring_view text) {
    XmlParser parser;
    EXPECT_TRUE(parse(parser, text)) << parser.error();
    return parser.takeRoot();
}

}  // namespace

TEST(XmlParserTest, ReportsTheFirstErrorOfMalformedText) {
    // Offsets count characters from 0 and point at the '<' of the tag in question. The exception
    // is a bad name character, which is reported at its own place: in "<a><1/></a>" the tag starts
    // at 3 and the '1' stands at 4.
    struct Case {
        const wchar_t* text;
        const wchar_t* error;
    } cases[] = {
        {L"", L"Empty document"},
        {L"  \r\n", L"No root element"},
        {L"<?xml version=\"1.0\"?><!-- only a comment -->", L"No root element"},
        {L"<a/><b/>", L"Root element has sibling"},
        {L"</a>", L"No start tag for end tag 'a' at offset 0"},
        {L"<a><b></a>", L"End tag 'a' at offset 6 does not match start tag 'b' at offset 3"},
        {L"<a><b>", L"Element 'b' at offset 3 not ended"},
        {L"<a><b x=\"1", L"Element tag at offset 3 unterminated"},
        {L"<a></a", L"Element end tag at offset 3 unterminated"},
        {L"<a><![CDATA[x", L"CDATA Section at offset 3 unterminated"},
        {L"<?xml", L"Processing instruction at offset 0 unterminated"},
        {L"<a><!-- x", L"Comment at offset 3 unterminated"},
        {L"<!DOCTYPE a [ <!ENTITY e \"]>\"> ", L"Doctype at offset 0 unterminated"},
        {L"<a><", L"tag at offset 3 unterminated"},
        {L"<a><1/></a>", L"Incorrect tag name character at offset 4"},
        {L"<a><!x></a>", L"Incorrect ! tag at offset 3"},
        {L"<a><!-x--></a>", L"Incorrect comment tag at offset 3"},
        {L"<a x=1/>", L"Incorrect tag at offset 0"},
        {L"<a x/>", L"Incorrect tag at offset 0"},
        {L"<A></a>", L"No start tag for end tag 'a' at offset 3"},
    };
    for (const Case& c : cases) {
        XmlParser parser;
        EXPECT_FALSE(parse(parser, c.text)) << c.text;
        EXPECT_EQ(c.error, parser.error()) << c.text;
    }
}

TEST(XmlParserTest, SkipsEverythingButElementsAttributesAndText) {
    // The doctype hides a "]>" inside a comment and a '>' inside a quoted string. Ending it at
    // either would turn the rest of the declaration into stray text before the root.
    auto root = parseOk(
        L"\xFEFF<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
        L"<!DOCTYPE games [ <!ELEMENT games (game*)> <!-- ]> --> <!ATTLIST game a CDATA \"x>\"> ]>\r\n"
        L"<!-- before -->\r\n"
        L"<games version='2'>\r\n"
        L"  stray root text\r\n"
        L"  <game a=\"1\" b = 'it\"s'/>\r\n"
        L"  <?pi inside?>\r\n"
        L"  <name>A &amp; B<!-- note --><![CDATA[ <raw> & ]]>&#x1F600;&#26159;</name>\r\n"
        L"  <outer>lost<inner>kept</inner>lost too</outer >\r\n"
        L"</games>\r\n"
        L"trailing text\r\n");
    ASSERT_TRUE(root);
    EXPECT_EQ(L"games", root->name());
    EXPECT_EQ(L"2", root->attribute(L"version"));
    // Text survives only in elements without child elements: games and outer lose theirs, on both
    // sides of their children, while name and inner keep it.
    EXPECT_EQ(L"", root->text());
    ASSERT_EQ(3, root->childCount());
    EXPECT_EQ(L"1", root->child(0)->attribute(L"a"));
    EXPECT_EQ(L"it\"s", root->child(0)->attribute(L"b"));
    // The text joins the runs around the comment with the CDATA content, whose '&' stays as it is.
    // U+1F600 becomes the surrogate pair D83D DE00, and decimal 26159 is 662F.
    EXPECT_EQ(L"A & B <raw> & \xD83D\xDE00\x662F", root->child(1)->text());
    XmlElement* outer = root->child(2);
    EXPECT_EQ(L"", outer->text());
    ASSERT_EQ(1, outer->childCount());
    EXPECT_EQ(L"kept", outer->child(0)->text());
}

TEST(XmlParserTest, DecodesKnownReferencesAndKeepsOtherAmpersands) {
    struct Case {
        const wchar_t* value;
        const wchar_t* decoded;
    } cases[] = {
        {L"&lt;&gt;&amp;&apos;&quot;", L"<>&'\""},
        {L"&#65;&#x42;&#x1f600;", L"AB\xD83D\xDE00"},
        {L"&#0000065;", L"A"},
        {L"&#00000065;", L"&#00000065;"},  // eight digits
        {L"a&b &nbsp; &#; &#x; &#65 &#xD800; &#x110000;", L"a&b &nbsp; &#; &#x; &#65 &#xD800; &#x110000;"},
        {L"tab\there\r\nline", L"tab\there\r\nline"},
    };
    // Leading zeros count towards the digit limit: &#0000065; has seven digits and gives "A",
    // while eight digits stay literal. D800 is a surrogate and 110000 lies above the last code
    // point 10FFFF, so both references are left as written.
    for (const Case& c : cases) {
        auto root = parseOk(std::wstring(L"<a v=\"") + c.value + L"\">" + c.value + L"</a>");
        ASSERT_TRUE(root) << c.value;
        EXPECT_EQ(c.decoded, root->attribute(L"v")) << c.value;
    }
    auto root = parseOk(L"<r><t>a&amp;b&#10;&x</t></r>");
    EXPECT_EQ(L"a&b\n&x", root->child(0)->text());
}

TEST(XmlParserTest, KeepsWhatWasReadBeforeTheError) {
    XmlParser parser;
    // The third game breaks off inside its attribute value and is not added. The two finished ones
    // stay, under a root that was never closed.
    EXPECT_FALSE(parse(parser, L"<games><game a=\"1\"/><game a=\"2\"/><game a=\"3"));
    auto root = parser.takeRoot();
    ASSERT_TRUE(root);
    ASSERT_EQ(2, root->childCount());
    EXPECT_EQ(L"2", root->child(1)->attribute(L"a"));
}

// Attributes are read in place from the parser's text, which the root keeps.
TEST(XmlParserTest, AttributesReadInPlaceChangeLikeAnyOther) {
    auto root = parseOk(L"<games><game a='1' b=\"x &amp; y\" a='2' c=''/><game d='&#x1F600;'/></games>");
    ASSERT_TRUE(root);
    XmlElement* game = root->child(0);
    // Three rather than four: the second a replaces the value of the first and keeps its place
    // before b.
    ASSERT_EQ(3, game->attributeCount());
    const wchar_t* expected[][2] = {{L"a", L"2"}, {L"b", L"x & y"}, {L"c", L""}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(expected[i][0], game->attributeName(i));
        EXPECT_EQ(expected[i][1], game->attributeValue(i));
        // In the source text a name is followed by '=' and a value by its closing quote, yet a
        // zero has to be readable at both places.
        EXPECT_EQ(L'\0', game->attributeName(i).data()[game->attributeName(i).size()]);
        EXPECT_EQ(L'\0', game->attributeValue(i).data()[game->attributeValue(i).size()]);
    }
    EXPECT_EQ(L"\xD83D\xDE00", root->child(1)->attribute(L"d"));

    // A change copies the element's attributes; a value may come from the
    // element itself or from another element read from the same text.
    game->setAttribute(L"b", game->attribute(L"a"));
    game->setAttribute(L"e", root->child(1)->attribute(L"d"));
    game->setAttribute(L"c", L"longer than before");
    const wchar_t* changed[][2] = {{L"a", L"2"}, {L"b", L"2"}, {L"c", L"longer than before"}, {L"e", L"\xD83D\xDE00"}};
    ASSERT_EQ(4, game->attributeCount());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(changed[i][0], game->attributeName(i));
        EXPECT_EQ(changed[i][1], game->attributeValue(i));
    }
    // Copying d into the first game and changing that element must leave the second one's value
    // alone.
    EXPECT_EQ(L"\xD83D\xDE00", root->child(1)->attribute(L"d"));
}

TEST(XmlParserTest, NestingDeeperThanTheLimitIsAnErrorAndKeepsTheTreeAboveIt) {
    auto nested = [](size_t depth) {
        std::wstring text;
        for (size_t i = 0; i < depth; ++i)
            text += L"<x>";
        for (size_t i = 0; i < depth; ++i)
            text += L"</x>";
        return text;
    };
    // The limit itself is still allowed; the error starts one level deeper.
    EXPECT_TRUE(parseOk(nested(XmlParser::kMaxDepth)) != nullptr);

    XmlParser parser;
    EXPECT_FALSE(parse(parser, nested(100000)));
    // The first start tag past the limit is the 257th, three characters each.
    EXPECT_EQ(L"Elements nested deeper than 256 at offset 768", parser.error());
    std::unique_ptr<XmlElement> root = parser.takeRoot();
    size_t depth = 0;
    for (const XmlElement* e = root.get(); e; e = e->child(0))
        ++depth;
    // The count is 257 and not 256 because the element that breaks the limit is already in the
    // tree when parsing stops. Each x has at most one child, and child(0) of the innermost is
    // null, which ends the walk.
    EXPECT_EQ(257u, depth);
}
