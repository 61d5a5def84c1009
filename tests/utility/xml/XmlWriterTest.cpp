/*
 * Produces the same XML file in two ways, by saving a tree and by streaming elements through the
 * writer into an atomicfile, and compares the bytes. The fixture supplies a temporary folder and
 * removes it afterwards.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "tests/support/TestSupport.h"
#include "utility/system/atomicfile.h"
#include "utility/xml/XmlDocument.h"
#include "utility/xml/XmlWriter.h"

using utility::atomicfile;
using utility::XmlDocument;
using utility::XmlElement;
using utility::XmlWriter;

namespace {

class XmlWriterTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = test::makeTempDir(L"xmlwriter"); }
    void TearDown() override { test::removeTree(dir_); }

    std::wstring dir_;
};

// A list written element by element is the same file as the same list saved
// from a tree, an empty one included.
TEST_F(XmlWriterTest, WritesTheSameBytesAsATreeSave) {
    // The values cover characters that need escaping, a surrogate pair and an empty attribute.
    const std::wstring values[] = {L"a \"b\" <c> & d", L"\x662F\xD83D\xDE00", L""};
    // With a count of 0 the root ends without any child, so both ways have to write an empty
    // element alike.
    for (int count : {0, 3}) {
        auto root = std::make_unique<XmlElement>(L"games");
        for (int i = 0; i < count; ++i) {
            XmlElement* game = root->addChild(std::make_unique<XmlElement>(L"game"));
            game->setAttribute(L"v", values[i]);
            game->setAttribute(L"n", std::to_wstring(i));
        }
        XmlDocument doc;
        doc.attachElement(std::move(root));
        ASSERT_TRUE(doc.saveToFile(dir_ + L"\\tree.xml"));

        atomicfile file(dir_ + L"\\written.xml");
        XmlWriter xml(file);
        xml.declaration();
        xml.startElement(L"games");
        for (int i = 0; i < count; ++i) {
            xml.startElement(L"game", {{L"v", values[i]}, {L"n", std::to_wstring(i)}});
            xml.endElement();
        }
        xml.endElement();
        // Text still held by the writer has to reach the file before commit finishes it.
        xml.flush();
        ASSERT_TRUE(file.commit());

        EXPECT_EQ(test::readFile(dir_ + L"\\tree.xml"), test::readFile(dir_ + L"\\written.xml")) << count;
    }
}

}  // namespace
