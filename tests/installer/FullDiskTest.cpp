#include "installer/InstallConstants.h"
#include "installer/ZipExtract.h"

#include "tests/installer/InstallTestSupport.h"
#include "tests/support/TestSupport.h"
#include "utility/system/ufile.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <set>

// The shipped payload extracted to drive Q:, a disk (mounted by the test's
// fixture) a little smaller than the unpacked payload: the extraction must
// stop with its write error and leave only whole files, and the installer must
// say so and register nothing.
namespace {

const wchar_t kDrive[] = L"Q:\\";

// The installer's log (UTF-16) from byte offset on.
std::wstring installLogFrom(size_t offset) {
    const std::string bytes = test::readFile(utility::ufile::appdataDir() +
                                             L"\\Morlex\\assistant\\log\\zpassistant_install.log");
    if (offset >= bytes.size())
        return std::wstring();
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data() + offset), (bytes.size() - offset) / 2);
}

class FullDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        traces_.clear();
        // Without a real small drive every check below would pass for nothing.
        ULARGE_INTEGER available = {};
        ASSERT_TRUE(GetDiskFreeSpaceExW(kDrive, &available, nullptr, nullptr))
            << "drive Q: is missing: " << GetLastError();
        const ULONGLONG payload = installtest::payloadBytes();
        ASSERT_GT(payload, 1000000u);
        ASSERT_LT(available.QuadPart, payload);
    }
    void TearDown() override {
        test::removeTree(folder_);
        traces_.clear();
    }

    // Every file in the folder is a payload file, byte for byte: no partial
    // file, no temporary file, nothing else; and not all of them.
    void checkOnlyWholeFiles() {
        const std::vector<std::wstring> names = installtest::payloadNames();
        const std::set<std::wstring> shipped(names.begin(), names.end());
        size_t whole = 0;
        for (const std::wstring& name : installtest::fileNames(folder_)) {
            if (shipped.count(name) == 0) {
                ADD_FAILURE() << "left behind: " << testing::PrintToString(name);
                continue;
            }
            const bool same = test::readFile(installtest::payloadDir() + name) == test::readFile(folder_ + name);
            EXPECT_TRUE(same) << "half written: " << testing::PrintToString(name);
            whole += same;
        }
        EXPECT_LT(whole, names.size()) << "the whole payload fitted";
    }

    installtest::ProductTraces traces_;
    std::wstring folder_;
};

}  // namespace

TEST_F(FullDiskTest, ExtractionStopsWithItsWriteErrorAndKeepsOnlyWholeFiles) {
    folder_ = std::wstring(kDrive) + L"extract\\";
    const std::string archive = test::readFile(installtest::payloadDir() + L"..\\payload.7z");
    ASSERT_FALSE(archive.empty());

    EXPECT_EQ(kZipWriteFailed, extractArchive(archive.data(), archive.size(), folder_, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_DISK_FULL), GetLastError());
    checkOnlyWholeFiles();
}

TEST_F(FullDiskTest, TheSilentInstallerEndsWithTheUnzipErrorAndRegistersNothing) {
    folder_ = std::wstring(kDrive) + L"Morlex\\assistant\\";
    installtest::registerFolder(folder_);
    const size_t logStart = installLogFrom(0).size() * 2;

    // Silent: no box waits for a click; the installer ends with its failure.
    installtest::OwnedChild installer;
    ASSERT_TRUE(test::startChild(L"\"" + test::binDir() + L"zpmkinstall.exe\" --silence", installer));
    EXPECT_EQ(1, installer.wait(60000));
    EXPECT_EQ(nullptr, installtest::waitForWindow(installer.processId, L"KTPlayerMsgFrame", 0));
    checkOnlyWholeFiles();
    EXPECT_EQ(folder_, installtest::readString(HKEY_CURRENT_USER, kProductRegKey, L"InstallDir"));
    EXPECT_EQ(L"", installtest::readString(HKEY_CURRENT_USER, kProductRegKey, L"Version"));
    EXPECT_EQ(L"", installtest::readString(HKEY_LOCAL_MACHINE, kUninstallRegKey, L"DisplayName"));
    EXPECT_EQ(L"", installtest::readString(HKEY_CLASSES_ROOT, L".apk", nullptr));
    EXPECT_EQ(L"", installtest::readString(HKEY_CLASSES_ROOT, L"ktapp\\Shell\\Open\\Command", nullptr));
    EXPECT_FALSE(installtest::exists(installtest::shellFolder(CSIDL_DESKTOPDIRECTORY) + L"\\" + kProductName +
                                     L".lnk"));
    // The log names the failure with the system's code.
    const std::wstring log = installLogFrom(logStart);
    EXPECT_NE(std::wstring::npos, log.find(L"install decompress finish but failed!!! lasterror = 112 (result 1008)"))
        << testing::PrintToString(log);
    EXPECT_NE(std::wstring::npos, log.find(L"unattended install failed: the files could not be written to " + folder_))
        << testing::PrintToString(log);
}
