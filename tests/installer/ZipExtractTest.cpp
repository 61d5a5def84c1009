/*
 * Unpacks small 7z archives held in memory with extractArchive and checks the result code, the
 * files on disk and the progress calls. Fixture archives are read whole into strings, so a test
 * can shorten or patch a copy before handing over its pointer and length. Each test extracts below
 * its own temporary root_, which TearDown removes. Apart from comparing content, the tests search
 * that root for ".zptmp" files, because a failed or cancelled run must leave none behind.
 */
#include "installer/ZipCallBack.h"
#include "installer/ZipExtract.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

extern "C" {
#include "7zCrc.h"
}

namespace {

struct Call {
    std::wstring name;
    int index;
    int count;
};

// Gives the same answer to every isCancel call and keeps the onUnziping calls in order, so a test
// can check both how many came and what they carried.
class Recorder : public ZipCallBack {
public:
    bool cancel = false;
    std::vector<Call> calls;
    bool isCancel() override { return cancel; }
    void onUnziping(const std::wstring& name, int index, int count) override { calls.push_back({name, index, count}); }
};

// The name is appended directly to the macro, so the macro's path has to end with a separator.
std::string fixture(const wchar_t* name) {
    return test::readFile(std::wstring(ZP_INSTALLER_FIXTURES) + name);
}

std::string source(const wchar_t* name) {
    return test::readFile(std::wstring(ZP_FIXTURE_SOURCES) + name);
}

bool exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Files below dir whose name ends with the temporary suffix.
int leftoverTemps(const std::wstring& dir) {
    int n = 0;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &fd);
    // A folder that was never created counts as holding no leftovers, so callers need not check
    // for it first.
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    do {
        const std::wstring name = fd.cFileName;
        // Following these two entries would make the recursion go round in the same folders
        // without end.
        if (name == L"." || name == L"..")
            continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            n += leftoverTemps(dir + L"\\" + name);
        else if (name.size() > 6 && name.compare(name.size() - 6, 6, L".zptmp") == 0)
            ++n;
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return n;
}

// Stores v with the lowest byte first, the order 7z headers use: 0x11223344 becomes 44 33 22 11.
// The four bytes must already exist in the string.
void putUInt32(std::string& bytes, size_t at, UInt32 v) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Renames the entry "AAAAAAA.txt" of an archive with plain headers to name
// (same length) and repairs the header checksums, as a hostile packer would.
std::string withEntryName(std::string archive, const std::wstring& name) {
    const std::wstring from = L"AAAAAAA.txt";
    EXPECT_EQ(from.size(), name.size());
    // 7z stores names as UTF-16, two bytes per character like wchar_t on Windows, so the 11
    // characters are searched for as 22 raw bytes.
    const std::string needle(reinterpret_cast<const char*>(from.data()), from.size() * 2);
    const size_t at = archive.find(needle);
    EXPECT_NE(std::string::npos, at);
    memcpy(&archive[at], name.data(), name.size() * 2);
    // CrcCalc reads a table that this call fills, so it has to come first.
    CrcGenerateTable();
    // The 32-byte start header holds the offset of the main header at byte 12, counted from byte
    // 32, and its size at byte 20.
    UInt64 offset = 0, size = 0;
    memcpy(&offset, &archive[12], 8);
    memcpy(&size, &archive[20], 8);
    // The order of these two matters: the checksum at 28 lies inside the 20 bytes from 12 to 31
    // that the checksum at 8 covers, so it must be final before the second is computed.
    putUInt32(archive, 28, CrcCalc(&archive[32 + offset], static_cast<size_t>(size)));
    putUInt32(archive, 8, CrcCalc(&archive[12], 20));
    return archive;
}

class ZipExtractTest : public ::testing::Test {
protected:
    void SetUp() override { root_ = test::makeTempDir(L"extract"); }
    void TearDown() override { test::removeTree(root_); }
    std::wstring root_;
};

}  // namespace

TEST_F(ZipExtractTest, WritesEveryEntryIntoAMissingFolderAndReportsEach) {
    const std::string archive = fixture(L"basic.7z");
    ASSERT_FALSE(archive.empty());
    const std::wstring dest = root_ + L"\\not\\there\\yet";
    // An older, longer file of the same name is replaced, not appended to.
    ASSERT_TRUE(test::writeFile(root_ + L"\\a.txt", std::string(100000, 'x')));
    ASSERT_TRUE(CreateDirectoryW((root_ + L"\\not").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((root_ + L"\\not\\there").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(dest.c_str(), nullptr));
    ASSERT_TRUE(test::writeFile(dest + L"\\a.txt", std::string(100000, 'x')));

    Recorder recorder;
    EXPECT_EQ(kZipOk, extractArchive(archive.data(), archive.size(), dest, &recorder));
    EXPECT_EQ(source(L"basic/a.txt"), test::readFile(dest + L"\\a.txt"));
    EXPECT_EQ(source(L"basic/sub/b.bin"), test::readFile(dest + L"\\sub\\b.bin"));
    EXPECT_EQ(0, leftoverTemps(root_));

    // Empty name first, then one call per entry (the folder "sub" is one).
    ASSERT_EQ(4u, recorder.calls.size());
    EXPECT_EQ(L"", recorder.calls[0].name);
    EXPECT_EQ(0, recorder.calls[0].index);
    // Call 0 is the opening one, so call i belongs to entry i - 1: calls 1 to 3 carry the indexes
    // 0 to 2 of 3 entries.
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(i - 1, recorder.calls[i].index);
        EXPECT_EQ(3, recorder.calls[i].count);
        EXPECT_FALSE(recorder.calls[i].name.empty());
    }
}

TEST_F(ZipExtractTest, CancelStopsAfterTheFirstEntry) {
    const std::string archive = fixture(L"basic.7z");
    Recorder recorder;
    // Set before the extraction starts, so only the opening call with the empty name is expected
    // and no entry is reported.
    recorder.cancel = true;
    EXPECT_EQ(kZipCancelled, extractArchive(archive.data(), archive.size(), root_, &recorder));
    ASSERT_EQ(1u, recorder.calls.size());
    EXPECT_EQ(L"", recorder.calls[0].name);
    EXPECT_EQ(0, leftoverTemps(root_));
}

TEST_F(ZipExtractTest, DamagedInputFailsWithoutHalfWrittenFiles) {
    const std::string archive = fixture(L"basic.7z");
    const std::string notArchive = "this is not a 7z archive at all, only some text";
    EXPECT_EQ(kZipNotArchive, extractArchive(notArchive.data(), notArchive.size(), root_, nullptr));

    // A cut at 40 keeps the 32-byte start header and 8 bytes more, the last one loses just the
    // final byte. Each length gets a folder of its own, so one run's files can't affect the check
    // of another.
    for (size_t cut : {size_t(40), archive.size() / 2, archive.size() - 1}) {
        const std::wstring dest = root_ + L"\\cut" + std::to_wstring(cut);
        EXPECT_NE(kZipOk, extractArchive(archive.data(), cut, dest, nullptr)) << cut;
        EXPECT_FALSE(exists(dest + L"\\sub\\b.bin")) << cut;
        EXPECT_EQ(0, leftoverTemps(root_)) << cut;
    }

    // A flipped byte in the packed data fails the checksum before any file
    // of that block is written.
    std::string flipped = archive;
    // Byte 40 is past the start header, and XOR with a nonzero value is certain to change it.
    flipped[40] = static_cast<char>(flipped[40] ^ 0x55);
    const std::wstring dest = root_ + L"\\flipped";
    EXPECT_NE(kZipOk, extractArchive(flipped.data(), flipped.size(), dest, nullptr));
    EXPECT_FALSE(exists(dest + L"\\sub\\b.bin"));
    EXPECT_EQ(0, leftoverTemps(root_));
}

TEST_F(ZipExtractTest, HostileEntryNamesWriteNothingOutsideTheFolder) {
    const std::string base = fixture(L"hostile.7z");
    ASSERT_FALSE(base.empty());
    // The unchanged archive extracts: the renaming below is what is refused.
    const std::wstring plain = root_ + L"\\plain";
    ASSERT_EQ(kZipOk, extractArchive(base.data(), base.size(), plain, nullptr));
    EXPECT_TRUE(exists(plain + L"\\AAAAAAA.txt"));

    const std::wstring dest = root_ + L"\\in\\dest";
    wchar_t drive[4] = L"C:\\";
    // A name starting with a backslash counts from the root of a drive, here taken to be the one
    // holding the temporary folder.
    drive[0] = root_[0];
    // Each name has exactly 11 characters, as withEntryName requires. "evil.txt:ss" names a stream
    // of evil.txt, and creating it would create that file too, so the place checked is inside
    // dest. The last case takes ". ." as a step up like "..": from dest\x to dest, then to in.
    const struct {
        std::wstring name;
        std::wstring outside;  // where the entry would land
    } cases[] = {
        {L"..\\evil.txt", root_ + L"\\in\\evil.txt"},
        {L"../evil.txt", root_ + L"\\in\\evil.txt"},
        {L"a\\..\\..\\e.t", root_ + L"\\in\\e.t"},
        {L"C:\\evil.txt", L"C:\\evil.txt"},
        {L"\\x\\evil.txt", std::wstring(drive) + L"x\\evil.txt"},
        {L"evil.txt:ss", dest + L"\\evil.txt"},
        {L"x\\. .\\..\\ev", root_ + L"\\in\\ev"},
    };
    for (const auto& c : cases) {
        const std::string archive = withEntryName(base, c.name);
        EXPECT_EQ(kZipCreateFailed, extractArchive(archive.data(), archive.size(), dest, nullptr)) << c.name;
        EXPECT_FALSE(exists(c.outside)) << c.name;
        // The first two cases share one outside path, so a file left by one would fail the next as
        // well. Those at a drive root are also beyond what TearDown removes.
        DeleteFileW(c.outside.c_str());
    }
    EXPECT_EQ(0, leftoverTemps(root_));
}

TEST_F(ZipExtractTest, AReadOnlyTargetFailsAndKeepsTheOldFile) {
    const std::string archive = fixture(L"basic.7z");
    const std::wstring locked = root_ + L"\\a.txt";
    ASSERT_TRUE(test::writeFile(locked, "old"));
    ASSERT_TRUE(SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(kZipCreateFailed, extractArchive(archive.data(), archive.size(), root_, nullptr));
    EXPECT_EQ("old", test::readFile(locked));
    EXPECT_EQ(0, leftoverTemps(root_));
    // DeleteFileW refuses a read-only file, so the attribute is cleared before TearDown removes
    // the folder.
    SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
}
