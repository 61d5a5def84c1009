// The built installer puts the product in place, then the uninstaller it
// installed takes it away again: what the one wrote is gone, except what the
// uninstaller keeps on purpose and the user's own data.
#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "installer/InstallConstants.h"
#include "tests/installer/InstallTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/uninstaller/InstallLayout.h"
#include "utility/system/ufile.h"

namespace {

// Registered beforehand but not created: the installer makes it.
const wchar_t kParent[] = L"C:\\Morlex\\round trip";
const wchar_t kFolder[] = L"C:\\Morlex\\round trip\\assistant\\";

std::wstring inQuotes(const std::wstring& path) {
    return L"\"" + path + L"\"";
}

class UninstallRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        CoInitialize(nullptr);
        forgetInstall();
        layout::setString(HKEY_CURRENT_USER, kProductRegKey, L"InstallDir", kFolder);
        userData_ = utility::ufile::appdataDir() + L"\\Morlex2\\roundtrip-user.txt";
    }
    void TearDown() override {
        forgetInstall();
        DeleteFileW(userData_.c_str());
        CoUninitialize();
    }
    void forgetInstall() {
        traces_.clear();
        layout::unregisterAll();
        test::removeTree(kParent);
    }

    installtest::ProductTraces traces_;
    std::wstring userData_;
};

}  // namespace

TEST_F(UninstallRoundTrip, SilentUninstallTakesAwayWhatTheInstallerWroteAndKeepsTheRest) {
    const std::wstring folder = kFolder;
    const std::wstring name = kProductName;
    const std::wstring group = layout::shellFolder(CSIDL_PROGRAMS) + L"\\" + name;
    const std::wstring removedLinks[] = {
        layout::shellFolder(CSIDL_DESKTOPDIRECTORY) + L"\\" + name + L".lnk",
        layout::shellFolder(CSIDL_STARTMENU) + L"\\" + name + L".lnk",
        group + L"\\" + name + L".lnk",
    };
    const std::wstring uninstallerLink = group + L"\\" + name + L"\x5378\x8F7D\x5668.lnk";  // "…卸载器"

    {
        installtest::OwnedChild installer;
        ASSERT_TRUE(test::startChild(inQuotes(test::binDir() + L"zpmkinstall.exe") + L" --silence", installer));
        ASSERT_EQ(0, installer.wait(60000));
    }

    // The installation is there.
    const std::vector<std::wstring> files = installtest::payloadNames();
    ASSERT_GE(files.size(), 7u);
    for (const std::wstring& file : files)
        ASSERT_TRUE(installtest::exists(folder + file)) << file;
    ASSERT_EQ(folder, installtest::readString(HKEY_CURRENT_USER, kProductRegKey, L"InstallDir"));
    ASSERT_EQ(name, installtest::readString(HKEY_LOCAL_MACHINE, kUninstallRegKey, L"DisplayName"));
    ASSERT_EQ(L"ktapp", installtest::readString(HKEY_CLASSES_ROOT, L".apk", nullptr));
    for (const std::wstring& link : removedLinks)
        ASSERT_TRUE(installtest::exists(link)) << link;
    ASSERT_TRUE(installtest::exists(uninstallerLink));
    ASSERT_TRUE(installtest::exists(installtest::channelFile()));

    // The user's own data beside the assistant's, and a program running from
    // the install folder (on the installed library).
    ASSERT_TRUE(utility::ufile::makeDir(utility::ufile::parentDir(userData_)));
    ASSERT_TRUE(test::writeFile(userData_, "mine"));
    ASSERT_TRUE(CopyFileW((test::binDir() + L"zptest_child.exe").c_str(), (folder + L"zpgamehelper.exe").c_str(), FALSE));
    installtest::OwnedChild running;
    ASSERT_TRUE(test::startChild(inQuotes(folder + L"zpgamehelper.exe") + L" sleep:60000", running));
    ASSERT_EQ(-1, running.wait(1000)) << "the program runs from the install folder";

    {
        installtest::OwnedChild uninstaller;
        ASSERT_TRUE(test::startChild(inQuotes(folder + kUninstallerExe) + L" -silence", uninstaller));
        EXPECT_EQ(0, uninstaller.wait(30000));
    }
    EXPECT_TRUE(test::pumpUntil([&] { return !installtest::exists(folder); }, 30000)) << "the install folder stays";
    EXPECT_NE(-1, running.wait(5000)) << "the program running from the install folder is ended";
    EXPECT_TRUE(test::pumpUntil([] { return layout::stagedCopies() == 0; }, 40000)) << "the staged copy stays behind";

    // Gone: every installed file, the product's key and the assistant's
    // shortcuts.
    for (const std::wstring& file : files)
        EXPECT_FALSE(installtest::exists(folder + file)) << file;
    EXPECT_FALSE(layout::keyExists(HKEY_CURRENT_USER, kProductRegKey));
    for (const std::wstring& link : removedLinks)
        EXPECT_FALSE(installtest::exists(link)) << link;
    // The uninstall entry and the uninstaller's shortcut would name a
    // program that is gone.
    EXPECT_FALSE(layout::keyExists(HKEY_LOCAL_MACHINE, kUninstallRegKey));
    EXPECT_FALSE(installtest::exists(uninstallerLink));
    EXPECT_FALSE(installtest::exists(group));
    // So would the file type and the URL scheme.
    EXPECT_FALSE(layout::keyExists(HKEY_CLASSES_ROOT, L".apk"));
    EXPECT_FALSE(layout::keyExists(HKEY_CLASSES_ROOT, L"ktapp"));
    EXPECT_FALSE(layout::keyExists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\ktapp"));

    // Kept: the user's data in the application-data folder.
    EXPECT_EQ(L"410", [] {
        wchar_t value[16] = {};
        GetPrivateProfileStringW(L"channel", L"openID", L"", value, 16, installtest::channelFile().c_str());
        return std::wstring(value);
    }());
    EXPECT_EQ("mine", test::readFile(userData_));
}
