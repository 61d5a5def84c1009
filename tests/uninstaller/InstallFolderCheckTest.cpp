#include "uninstaller/InstallFolderCheck.h"
#include "uninstaller/UninstallWorker.h"

#include <sddl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include "tests/uninstaller/InstallLayout.h"

namespace {

class InstallFolderCheck : public ::testing::Test {
protected:
    void TearDown() override { layout::unregisterAll(); }
};

}  // namespace

TEST_F(InstallFolderCheck, AcceptsAFolderWithTheProductsProgramsOrTheRegisteredOne) {
    const std::wstring base = test::makeTempDir(L"guard");
    const std::wstring installed = base + L"\\installed";
    layout::fillInstallFolder(installed);
    EXPECT_TRUE(isProductInstallFolder(installed + L"\\"));

    // The uninstaller alone does not make a folder the product's.
    const std::wstring unrelated = base + L"\\unrelated";
    CreateDirectoryW(unrelated.c_str(), nullptr);
    CopyFileW((test::binDir() + L"zpmkuninst.exe").c_str(), (unrelated + L"\\zpmkuninst.exe").c_str(), FALSE);
    test::writeFile(unrelated + L"\\zpmarket.exe", "");
    EXPECT_FALSE(isProductInstallFolder(unrelated));
    EXPECT_FALSE(isProductInstallFolder(base + L"\\missing"));

    // The registered folder counts even after its programs are gone.
    layout::setString(HKEY_CURRENT_USER, layout::kProductKey, L"InstallDir", unrelated + L"\\");
    EXPECT_TRUE(isProductInstallFolder(unrelated));
}

TEST_F(InstallFolderCheck, RefusesSystemFoldersEvenWhenRegisteredOrHoldingTheProgramsAbove) {
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    const std::wstring profile = layout::shellFolder(CSIDL_PROFILE);
    const std::wstring refused[] = {
        L"C:\\",
        windows,
        std::wstring(windows) + L"\\system32",
        layout::shellFolder(CSIDL_PROGRAM_FILES),
        profile,
        profile.substr(0, profile.rfind(L'\\')),  // the folder of all profiles
        layout::shellFolder(CSIDL_APPDATA),
        layout::shellFolder(CSIDL_DESKTOPDIRECTORY),
    };
    // The temp folder holding a product folder lies inside the profile: the
    // product's programs in it must not make the profile deletable.
    const std::wstring base = test::makeTempDir(L"guardsys");
    layout::fillInstallFolder(base + L"\\inner");
    for (const std::wstring& folder : refused) {
        layout::setString(HKEY_CURRENT_USER, layout::kProductKey, L"InstallDir", folder);
        EXPECT_FALSE(isProductInstallFolder(folder)) << folder;
    }
}

TEST_F(InstallFolderCheck, RefusesALinkInPlaceOfTheFolder) {
    const std::wstring base = test::makeTempDir(L"guardlink");
    const std::wstring real = base + L"\\real";
    layout::fillInstallFolder(real);
    ASSERT_TRUE(layout::makeUnixLink(base + L"\\linked", real));
    EXPECT_TRUE(isProductInstallFolder(real));
    EXPECT_FALSE(isProductInstallFolder(base + L"\\linked"));
}

// Wine keeps only mode bits of a folder's rights, so the rights are checked
// as the program hands them to the system.
TEST(StagingFolder, OnlySystemAndAdministratorsMayWriteIntoIt) {
    const std::wstring folder = test::makeTempDir(L"stage") + L"\\{GUID}";
    ASSERT_TRUE(UninstallWorker::createStagingFolder(folder));
    EXPECT_FALSE(UninstallWorker::createStagingFolder(folder)) << "an existing folder is never taken over";

    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(UninstallWorker::kStagingFolderRights,
                                                                     SDDL_REVISION_1, &descriptor, nullptr));
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    EXPECT_TRUE(control & SE_DACL_PROTECTED) << "nothing inherited from the user's folder";
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    ASSERT_NE(nullptr, dacl);

    const DWORD writeRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES |
                              FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;
    PSID system = nullptr, admins = nullptr, ownerRights = nullptr;
    ConvertStringSidToSidW(L"SY", &system);
    ConvertStringSidToSidW(L"BA", &admins);
    ConvertStringSidToSidW(L"S-1-3-4", &ownerRights);
    int writers = 0;
    bool ownerLimited = false;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, reinterpret_cast<void**>(&ace)));
        ASSERT_EQ(ACCESS_ALLOWED_ACE_TYPE, ace->Header.AceType);
        PSID sid = &ace->SidStart;
        if (EqualSid(sid, system) || EqualSid(sid, admins)) {
            ++writers;
            continue;
        }
        ownerLimited = ownerLimited || EqualSid(sid, ownerRights);
        EXPECT_EQ(0u, ace->Mask & writeRights) << "entry " << i << " lets others write";
    }
    EXPECT_EQ(2, writers);
    EXPECT_TRUE(ownerLimited) << "the owner could give itself write access";
    LocalFree(system);
    LocalFree(admins);
    LocalFree(ownerRights);
    LocalFree(descriptor);
}
