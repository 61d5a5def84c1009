/*
 * Reads a fixture zip through the archive class, first directly and then through the resource
 * manager, once the class has registered itself as the opener. The manager's source and opener are
 * shared by the whole process.
 */
#include "windowkit/UIResource.h"
#include "windowkit/UIZipResource.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace windowkit;

namespace {

std::string fixtureZip() {
    return test::readFile(ZP_FIXTURE_DIR L"zip\\streamed-utf8.zip");
}

}  // namespace

TEST(UIZipResource, ReadsEntriesWithEitherSeparatorAndAnyCase) {
    const std::string bytes = fixtureZip();
    ASSERT_FALSE(bytes.empty());
    std::unique_ptr<IResourceSource> zip = CZipResource::Open(bytes);
    ASSERT_NE(nullptr, zip);
    std::string main, upper, button;
    ASSERT_TRUE(zip->readFile(L"skin/main.xml", main));
    EXPECT_FALSE(main.empty());
    EXPECT_TRUE(zip->readFile(L"SKIN\\Main.XML", upper));
    EXPECT_EQ(main, upper);
    EXPECT_TRUE(zip->readFile(L"skin\\\x56FE\x7247/\x6309\x94AE.txt", button));  // "图片/按钮.txt"
    std::string none;
    EXPECT_FALSE(zip->readFile(L"skin/absent.xml", none));
    // Naming a folder fails just as a missing entry does.
    EXPECT_FALSE(zip->readFile(L"skin/", none));
}

TEST(UIZipResource, RegisteredOpenerServesTheKitAndRefusesOtherBytes) {
    CZipResource::Register();
    EXPECT_FALSE(CResourceManager::OpenArchive("not a zip archive at all"));
    EXPECT_FALSE(CResourceManager::HasArchive());
    ASSERT_TRUE(CResourceManager::OpenArchive(fixtureZip()));
    std::string main;
    EXPECT_TRUE(CResourceManager::ReadFile(L"./skin//main.xml", main));
    // Later tests would otherwise inherit the open archive and its opener, so both are taken out
    // again here.
    CResourceManager::SetSource(nullptr);
    CResourceManager::SetArchiveOpener(nullptr);
}
