/*
 * Writes element trees to a file in a temporary folder and reads them back, comparing exact bytes
 * after a save and attribute values after a load. A tree is built first, handed to the document by
 * attachElement, and then saved, loaded or salvaged through path_. A load or salvage that fails
 * returns false and leaves the tree the document already held, which the tests check after each
 * refusal. The fixture gives each test a folder of its own, so no file carries over.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "tests/support/TestSupport.h"
#include "utility/xml/XmlDocument.h"

using utility::XmlDocument;
using utility::XmlElement;

namespace {

class XmlDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test::makeTempDir(L"xml");
        path_ = dir_ + L"\\doc.xml";
    }
    void TearDown() override { test::removeTree(dir_); }

    // A document whose root "games" holds one "game" per value, in "v".
    static std::unique_ptr<XmlElement> gamesWith(const std::vector<std::wstring>& values) {
        auto root = std::make_unique<XmlElement>(L"games");
        for (const std::wstring& v : values) {
            auto game = std::make_unique<XmlElement>(L"game");
            game->setAttribute(L"v", v);
            root->addChild(std::move(game));
        }
        return root;
    }

    std::wstring dir_;
    std::wstring path_;
};

TEST_F(XmlDocumentTest, WritesDeclarationOneElementPerLineAndEscapes) {
    XmlDocument doc;
    auto root = std::make_unique<XmlElement>(L"games");
    // addChild takes over the element and returns a plain pointer to it, so attributes can still
    // be set after the move. The parent owns it from here on.
    XmlElement* game = root->addChild(std::make_unique<XmlElement>(L"game"));
    game->setAttribute(L"vmIndex", L"0");
    game->setAttribute(L"gamename", L"<&>'\"\t\r\n是");
    root->addChild(std::make_unique<XmlElement>(L"game"))->setText(L"<&>'\"");
    doc.attachElement(std::move(root));
    ASSERT_TRUE(doc.saveToFile(path_));
    // Attributes escape both quotes, tabs and line breaks, while element text leaves quotes as
    // they are. The numeric forms matter because an XML reader turns a raw tab or line break in an
    // attribute into a blank. The three bytes at the end of the value are the UTF-8 form of
    // U+662F.
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
              "<games>\r\n"
              "<game vmIndex=\"0\" gamename=\"&lt;&amp;&gt;&apos;&quot;&#9;&#13;&#10;\xE6\x98\xAF\"/>\r\n"
              "<game>&lt;&amp;&gt;'\"</game>\r\n"
              "</games>\r\n",
              test::readFile(path_));

    XmlDocument empty;
    empty.attachElement(std::make_unique<XmlElement>(L"games"));
    ASSERT_TRUE(empty.saveToFile(path_));
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<games/>\r\n", test::readFile(path_));
}

TEST_F(XmlDocumentTest, AnyAttributeTextSurvivesSaveAndLoad) {
    // One value holds control characters and zeros, which XML 1.0 has no form for, yet they must
    // come back. Its explicit length of 19 covers 18 characters and the literal's own closing
    // zero.
    std::vector<std::wstring> values = {
        L"",
        L"plain",
        L"quotes \" and ' and &quot; &amp;amp;",
        L"<tag attr=\"x\">&lt;</tag>]]>",
        L"line\r\nbreak\nand\rcr\tand tab  double  blanks ",
        L"王者荣耀 中文名",
        L"\xD83D\xDE00 \xD840\xDC00 outside the BMP",
        std::wstring(L"ctl\x01\x1F and zero\0end", 19),
        L"C:\\Program Files (x86)\\zp\\apk\\com.a.b.apk",
        L"http://h/x?a=1&b=2&c=%E4%B8%AD",
    };
    // Longer than the writer's buffer, with characters of 1, 3, 4 and 6
    // bytes falling on its boundaries.
    std::wstring lengthy;
    // Each turn adds 3 + 4 + 6 + 1 = 14 bytes to the file, the 6 being the escaped quote, so this
    // value alone takes 280,000 bytes.
    for (int i = 0; i < 20000; ++i)
        lengthy += L"\x662F\xD83D\xDE00\"a";
    values.push_back(lengthy);
    XmlDocument doc;
    doc.attachElement(gamesWith(values));
    ASSERT_TRUE(doc.saveToFile(path_));
    std::string first = test::readFile(path_);

    XmlDocument loaded;
    ASSERT_TRUE(loaded.loadFromFile(path_));
    EXPECT_FALSE(loaded.replacedBytes());
    XmlElement* root = loaded.rootElement();
    ASSERT_EQ(static_cast<int>(values.size()), root->childCount());
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(values[i], root->child(static_cast<int>(i))->attribute(L"v")) << i;

    // What this code writes, it reads back to the same bytes.
    ASSERT_TRUE(loaded.saveToFile(path_));
    EXPECT_EQ(first, test::readFile(path_));
}

TEST_F(XmlDocumentTest, RejectedFilesLeaveTheTreeInPlace) {
    // In turn: an empty file, a second root, elements left open, a wrong end tag, and bytes that
    // are no XML. The last one needs its length given because it contains zeros.
    const std::string bad[] = {
        "",
        "<games><game/></games><games/>",
        "<games><game>",
        "<games></game></games>",
        std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16),
    };
    XmlDocument doc;
    doc.attachElement(gamesWith({L"kept"}));
    for (const std::string& bytes : bad) {
        ASSERT_TRUE(test::writeFile(path_, bytes));
        // Cleared so that the error checked below must come from this load and not from an earlier
        // call.
        SetLastError(0);
        EXPECT_FALSE(doc.loadFromFile(path_)) << bytes;
        EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_DATA), GetLastError()) << bytes;
        ASSERT_TRUE(doc.rootElement());
        EXPECT_EQ(L"kept", doc.rootElement()->child(0)->attribute(L"v"));
    }
    // A missing file gives its own error code, so a caller can tell it from a damaged one.
    EXPECT_FALSE(doc.loadFromFile(dir_ + L"\\missing.xml"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
    EXPECT_EQ(L"kept", doc.rootElement()->child(0)->attribute(L"v"));
}

TEST_F(XmlDocumentTest, DecodesUtf8AndMarksBytesThatAreNot) {
    // The marks do not count bad bytes: C0 BC is one broken sequence and gives one "?", while CA
    // and C7 each begin a sequence and give two. One mark is enough to set the flag.
    struct Case {
        std::string bytes;
        std::wstring value;
        bool replaced;
    } cases[] = {
        {"\xE6\x98\xAF\xF0\x9F\x98\x80", L"\x662F\xD83D\xDE00", false},
        {"\xCA\xC7", L"??", true},               // GBK, not UTF-8: each lead byte is cut short
        {"\xE6\x98x", L"?x", true},              // cut short by an ASCII byte, which is kept
        {"\xF8\x80\x80\x80\x80", L"??", true},   // no such lead byte
        {"\xC0\xBC", L"?", true},                // overlong "<"
        {"\xED\xA0\x80", L"?", true},            // a surrogate in UTF-8
    };
    for (const Case& c : cases) {
        // With CA C7 the closing quote follows a lead byte directly. The decoder must not swallow
        // it, or the value would not end and the load would fail.
        ASSERT_TRUE(test::writeFile(path_, "<games v=\"" + c.bytes + "\"/>"));
        XmlDocument doc;
        ASSERT_TRUE(doc.loadFromFile(path_));
        EXPECT_EQ(c.value, doc.rootElement()->attribute(L"v"));
        EXPECT_EQ(c.replaced, doc.replacedBytes());
    }
    // Reading stops at the first zero byte: the rest is not the document's.
    ASSERT_TRUE(test::writeFile(path_, std::string("<games/>\0<more/>", 16)));
    XmlDocument doc;
    // The text behind the zero would be a second root, which is refused, so success shows that it
    // was not read.
    EXPECT_TRUE(doc.loadFromFile(path_));
}

TEST_F(XmlDocumentTest, SalvageKeepsTheCompleteElementsOfACutFile) {
    XmlDocument doc;
    doc.attachElement(gamesWith({L"one", L"two", L"three"}));
    ASSERT_TRUE(doc.saveToFile(path_));
    std::string whole = test::readFile(path_);
    // The three characters before the value are v=", so the file ends right after "<game " of the
    // third element, with the root still open.
    ASSERT_TRUE(test::writeFile(path_, whole.substr(0, whole.find("three") - 3)));

    XmlDocument cut;
    ASSERT_FALSE(cut.loadFromFile(path_));
    ASSERT_TRUE(cut.salvageFromFile(path_));
    ASSERT_EQ(2, cut.rootElement()->childCount());
    EXPECT_EQ(L"two", cut.rootElement()->child(1)->attribute(L"v"));

    ASSERT_TRUE(test::writeFile(path_, "\x01\x02junk"));
    EXPECT_FALSE(cut.salvageFromFile(path_));
    // The two elements are those of the earlier salvage; the failed one has not replaced them.
    EXPECT_EQ(2, cut.rootElement()->childCount());
}

TEST_F(XmlDocumentTest, SaveWithoutRootOrToABadPathWritesNothing) {
    XmlDocument doc;
    EXPECT_FALSE(doc.saveToFile(path_));
    EXPECT_FALSE(GetFileAttributesW(path_.c_str()) != INVALID_FILE_ATTRIBUTES);
    doc.attachElement(gamesWith({}));
    // Saving does not create missing folders.
    EXPECT_FALSE(doc.saveToFile(dir_ + L"\\no\\such\\folder\\doc.xml"));
    EXPECT_FALSE(doc.saveToFile(dir_));  // a folder is not a file
    // A refused save must not leave a file with the target's name plus ".tmp" behind.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((dir_ + L".tmp").c_str()));
}

}  // namespace
