/*
 * Checks which folders the uninstaller accepts as the product's own, and how it stages and starts
 * a copy of itself. The folder tests build layouts under a temp folder and write InstallDir under
 * HKEY_CURRENT_USER, to show that a registry value alone never gets a folder accepted. That
 * registry state is shared between them, so the fixture cleans up after each. The staging tests
 * need no fixture: one reads the folder's access rights from their text form, the other swaps a
 * program under an open handle.
 */
#include "uninstaller/InstallFolderCheck.h"
#include "uninstaller/UninstallWorker.h"

#include <sddl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include "tests/uninstaller/InstallLayout.h"
#include "utility/system/ScopedWin.h"

namespace {

class InstallFolderCheck : public ::testing::Test {
protected:
    // Runs even after a failed ASSERT, so an InstallDir written by one test does not reach the
    // next.
    void TearDown() override { layout::unregisterAll(); }
};

}  // namespace

TEST_F(InstallFolderCheck, AcceptsOnlyAFolderHoldingAllTheProductsPrograms) {
    const std::wstring base = test::makeTempDir(L"guard");
    const std::wstring installed = base + L"\\installed";
    layout::fillInstallFolder(installed);
    // Accepted here with a trailing backslash and in the link test without one; both spellings
    // must work.
    EXPECT_TRUE(isProductInstallFolder(installed + L"\\"));
    EXPECT_FALSE(isProductInstallFolder(base + L"\\missing"));

    // A folder short of any one of the three programs is not the product's,
    // even when the registry names it: HKCU is writable without elevation.
    const wchar_t* const programs[] = {L"zpmarket.exe", L"zputility.dll", L"zpmkuninst.exe"};
    // Each round leaves out one program: "without zputility.dll" holds just zpmarket.exe and
    // zpmkuninst.exe. Comparing the pointers is enough, as both loops take them from the same
    // array.
    for (const wchar_t* missing : programs) {
        const std::wstring folder = base + L"\\without " + missing;
        CreateDirectoryW(folder.c_str(), nullptr);
        for (const wchar_t* name : programs) {
            if (name != missing)
                test::writeFile(folder + L"\\" + name, "");
        }
        layout::setString(HKEY_CURRENT_USER, layout::kProductKey, L"InstallDir", folder + L"\\");
        EXPECT_FALSE(isProductInstallFolder(folder)) << folder;
    }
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
        // Each folder is registered just before its check, so the refusal cannot come from a
        // lacking or different InstallDir.
        layout::setString(HKEY_CURRENT_USER, layout::kProductKey, L"InstallDir", folder);
        EXPECT_FALSE(isProductInstallFolder(folder)) << folder;
    }
}

TEST_F(InstallFolderCheck, RefusesALinkInPlaceOfTheFolder) {
    const std::wstring base = test::makeTempDir(L"guardlink");
    const std::wstring real = base + L"\\real";
    layout::fillInstallFolder(real);
    ASSERT_TRUE(layout::makeUnixLink(base + L"\\linked", real));
    // The same files are reached by both paths. The real folder passes, so the refusal below can
    // only come from the link.
    EXPECT_TRUE(isProductInstallFolder(real));
    EXPECT_FALSE(isProductInstallFolder(base + L"\\linked"));
}

// Wine keeps only mode bits of a folder's rights, so the rights are checked
// as the program hands them to the system.
TEST(StagingFolder, OnlySystemAndAdministratorsMayWriteIntoIt) {
    // The braces and GUID are a literal name here. Only the parent exists, so the first call has
    // to create the folder and the second finds it there.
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
    // A null DACL would grant everyone full access, and the loop below reads through the pointer,
    // so the test stops here.
    ASSERT_NE(nullptr, dacl);

    // More than writing files: DELETE and FILE_DELETE_CHILD allow contents to be replaced,
    // WRITE_DAC and WRITE_OWNER allow the rights themselves to be changed. The generic rights are
    // listed because the text form keeps them as bits of their own in the mask.
    const DWORD writeRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES |
                              FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;
    PSID system = nullptr, admins = nullptr, ownerRights = nullptr;
    ConvertStringSidToSidW(L"SY", &system);
    ConvertStringSidToSidW(L"BA", &admins);
    // The well-known OWNER RIGHTS identity. Without an entry for it, Windows implicitly lets an
    // owner change the DACL; with one, the owner gets what the entry grants.
    ConvertStringSidToSidW(L"S-1-3-4", &ownerRights);
    int writers = 0;
    bool ownerLimited = false;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, reinterpret_cast<void**>(&ace)));
        // The cast to ACCESS_ALLOWED_ACE holds for this type only, so any other kind of entry ends
        // the test.
        ASSERT_EQ(ACCESS_ALLOWED_ACE_TYPE, ace->Header.AceType);
        // The SID lies inside the entry, which belongs to the descriptor: it is not freed by
        // itself and is valid until the descriptor is.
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

// The copy is held open from the moment it is written; a program put at its
// path in the meantime (its folder renamed and a new one made) never starts.
TEST(StagingFolder, StartsTheHeldCopyOnlyWhileItsPathStillNamesIt) {
    const std::wstring base = test::makeTempDir(L"held");
    const std::wstring marker = base + L"\\started.txt";
    // zptest_child.exe takes the uninstaller's name, so that a start can be seen by the marker
    // file it creates.
    auto stage = [](const std::wstring& folder) {
        CreateDirectoryW(folder.c_str(), nullptr);
        CopyFileW((test::binDir() + L"zptest_child.exe").c_str(), (folder + L"\\zpmkuninst.exe").c_str(), FALSE);
        CopyFileW((test::binDir() + L"zputility.dll").c_str(), (folder + L"\\zputility.dll").c_str(), FALSE);
    };
    const std::wstring folder = base + L"\\{GUID}";
    const std::wstring moved = base + L"\\moved";
    stage(folder);
    // Sharing for reading only keeps others from writing to or deleting the file while it is held,
    // yet still lets it be run.
    utility::ScopedHandle held(CreateFileW((folder + L"\\zpmkuninst.exe").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);
    ASSERT_TRUE(MoveFileW(folder.c_str(), moved.c_str()));
    // The old path now names a new file with the same bytes, so comparing contents would not tell
    // the two apart; the check has to go by the identity of the file.
    stage(folder);

    const std::wstring parameters = L"-delete \"touch:" + marker + L"\"";
    EXPECT_FALSE(UninstallWorker::startHeldCopy(held.get(), folder + L"\\zpmkuninst.exe", parameters));
    // Time for a wrongly started program to create the marker; checking at once could miss it.
    test::pumpFor(1500);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(marker.c_str())) << "the swapped program ran";

    // Same handle and parameters, but this path leads to the held file. The marker now appearing
    // also proves that its absence above meant no start.
    EXPECT_TRUE(UninstallWorker::startHeldCopy(held.get(), moved + L"\\zpmkuninst.exe", parameters));
    EXPECT_TRUE(test::pumpUntil([&] { return GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES; }, 10000));
}
