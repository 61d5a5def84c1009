/*
 * Exercises zpzip::ZipArchive from opening an archive, by path or from memory, through looking
 * entries up to extracting them. Two tests read fixture archives; the others build theirs with
 * test::buildZip so that single fields can be set wrong. Refusals are checked for what they leave
 * behind as well: a message, and no bytes or entries.
 */
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include "tests/tools/ZipBuilder.h"
#include "zip/ZipArchive.h"

namespace {

const std::wstring kFixtures = ZP_FIXTURE_DIR;

// Asks for more than the eight signature bytes, so a file cut off right after its signature does
// not pass.
bool isPng(const std::string& bytes) {
    return bytes.size() > 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
}

TEST(ZipArchive, ReadsAnIconFromARealApkIgnoringCaseAndSeparators) {
    zpzip::ZipArchive zip;
    ASSERT_TRUE(zip.openFile(kFixtures + L"apk/io.appium.settings.apk")) << zip.error();
    EXPECT_GT(zip.entries().size(), 100u);
    // The path is asked for with backslashes and different letter case, while the entry found must
    // still carry its name as the archive spells it.
    const zpzip::ZipEntry* icon = zip.find(L"RES\\drawable-hdpi-v4\\IC_LAUNCHER.PNG");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->name, L"res/drawable-hdpi-v4/ic_launcher.png");
    std::string bytes;
    ASSERT_TRUE(zip.extract(*icon, bytes)) << zip.error();
    EXPECT_EQ(bytes.size(), 7239u);
    EXPECT_TRUE(isPng(bytes));
    EXPECT_EQ(zip.find(L"res/drawable-hdpi-v4/missing.png"), nullptr);
}

// Written by a streaming writer: the local headers carry no sizes, names are
// UTF-8 and one entry spans several inflate chunks.
TEST(ZipArchive, ReadsStreamedArchiveFromMemoryWithUtf8Names) {
    std::string file = test::readFile(kFixtures + L"zip/streamed-utf8.zip");
    ASSERT_FALSE(file.empty());
    zpzip::ZipArchive zip;
    ASSERT_TRUE(zip.openMemory(file.data(), file.size())) << zip.error();

    // A hex escape in a wide literal runs on until a character that is no hex digit, so the slash,
    // the next backslash and the dot are what end these four.
    const zpzip::ZipEntry* text = zip.find(L"skin/\x56fe\x7247/\x6309\x94ae.txt");
    ASSERT_NE(text, nullptr);
    std::string bytes;
    ASSERT_TRUE(zip.extract(*text, bytes)) << zip.error();
    EXPECT_EQ(bytes, "\xe4\xb8\xad\xe6\x96\x87\xe5\x86\x85\xe5\xae\xb9");

    const zpzip::ZipEntry* big = zip.find(L"skin/big.txt");
    ASSERT_NE(big, nullptr);
    // bytes still holds the 12 bytes of the previous entry; the size expected below also proves
    // that extract() replaces the content instead of appending to it.
    ASSERT_TRUE(zip.extract(*big, bytes)) << zip.error();
    EXPECT_EQ(bytes.size(), 81053u);

    const zpzip::ZipEntry* folder = zip.find(L"skin/");
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(folder->isDirectory());
}

TEST(ZipArchive, ReadsStoredAndDeflatedEntriesBehindAComment) {
    std::string data(100000, 'x');
    test::ZipBuilderEntry stored{"a.txt", "stored bytes", 0};
    test::ZipBuilderEntry deflated{"dir/b.bin", data, 8};
    // The comment contains the signature of the end-of-directory record. A search for that record
    // from the back of the file meets these bytes first and has to pass over them.
    std::string file = test::buildZip({stored, deflated}, "archive comment PK\x05\x06 inside");
    zpzip::ZipArchive zip;
    ASSERT_TRUE(zip.openMemory(file.data(), file.size())) << zip.error();
    std::string bytes;
    ASSERT_TRUE(zip.extract(*zip.find(L"A.TXT"), bytes)) << zip.error();
    EXPECT_EQ(bytes, "stored bytes");
    ASSERT_TRUE(zip.extract(*zip.find(L"dir\\b.bin"), bytes)) << zip.error();
    EXPECT_EQ(bytes, data);
}

TEST(ZipArchive, RefusesDamagedAndUnsupportedEntries) {
    // error is a fragment expected in the message; null marks the case whose headers are patched
    // after building and whose message is left open.
    struct Case {
        const char* what;
        test::ZipBuilderEntry entry;
        const wchar_t* error;
    };
    std::string data(5000, 'y');
    // data holds 5000 bytes, so the recorded sizes 100 and 6000 lie on either side of the truth.
    // Flag 0x801 is 0x800 with bit 0 added, which in the ZIP format marks an encrypted entry.
    const Case cases[] = {
        {"wrong crc", {"e", data, 8, 0x800, 1}, L"CRC mismatch"},
        {"wrong crc stored", {"e", data, 0, 0x800, 0x100}, L"CRC mismatch"},
        {"bigger than recorded", {"e", data, 8, 0x800, 0, 100}, L"larger than its recorded size"},
        {"smaller than recorded", {"e", data, 8, 0x800, 0, 6000}, L"size does not match"},
        {"encrypted", {"e", data, 0, 0x801}, L"encrypted"},
        {"bzip2", {"e", data, 12}, L"unsupported compression method 12"},
        {"not deflate data", {"e", data, 0, 0x800}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string file = test::buildZip({c.entry});
        if (!c.error) {
            // Plain bytes declared as deflated cannot inflate.
            file[8] = 8;
            // The method stands twice, at offset 8 of the local header and at offset 10 of the
            // directory record. Both are changed so that the entry fails in inflating and not
            // because its headers disagree.
            size_t directory = file.rfind("PK\x01\x02", std::string::npos, 4);
            file[directory + 10] = 8;
        }
        zpzip::ZipArchive zip;
        // Opening has to succeed for all these archives: the damage concerns one entry and is to
        // be reported by extract().
        ASSERT_TRUE(zip.openMemory(file.data(), file.size())) << zip.error();
        std::string bytes;
        EXPECT_FALSE(zip.extract(zip.entries()[0], bytes));
        EXPECT_TRUE(bytes.empty());
        if (c.error) {
            EXPECT_NE(zip.error().find(c.error), std::wstring::npos) << zip.error();
        }
    }
}

TEST(ZipArchive, RefusesFilesThatAreNoArchive) {
    std::string good = test::buildZip({{"a", "abc"}});
    // Without a comment the end record is the last 22 bytes; four fewer leave it incomplete.
    std::string truncated = good.substr(0, good.size() - 4);
    std::string badOffset = good;
    // Behind this byte come the offset's three higher bytes and the two-byte comment length, so it
    // is the lowest byte of the offset.
    badOffset[good.size() - 6] = '\x7f';  // directory offset far past the end
    const std::string cases[] = {"", "PK", std::string(1000, 'z'), truncated, badOffset};
    for (const std::string& file : cases) {
        zpzip::ZipArchive zip;
        EXPECT_FALSE(zip.openMemory(file.data(), file.size()));
        EXPECT_FALSE(zip.error().empty());
        EXPECT_TRUE(zip.entries().empty());
    }
    zpzip::ZipArchive zip;
    EXPECT_FALSE(zip.openFile(kFixtures + L"zip/no-such-file.zip"));
}

}  // namespace
