// The real uninstaller against an install laid out by hand: its staged copy,
// what it removes and keeps, and what it refuses to touch.
#include <shlobj.h>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include "tests/uninstaller/InstallLayout.h"
#include "utility/system/ustring.h"

namespace {

const wchar_t kWindowClass[] = L"UninstallAssistantWindow";

bool exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring uninstallLog() {
    const std::string bytes = test::readFile(layout::shellFolder(CSIDL_APPDATA) + L"\\Morlex\\log\\zpassistantuninst.log");
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

std::wstring inQuotes(const std::wstring& path) {
    return L"\"" + path + L"\"";
}

// Clicks at a point of the window's client area.
void click(HWND window, int x, int y) {
    PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

class UninstallRun : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = test::makeTempDir(L"uninst");
        // A blank and "=" in the name: the staged copy gets it back whole.
        install_ = base_ + L"\\inst dir=1";
        layout::fillInstallFolder(install_);
        layout::registerInstall(install_);
        DeleteFileW(logPath().c_str());
    }
    void TearDown() override {
        layout::unregisterAll();
        if (HWND left = FindWindowW(kWindowClass, nullptr))
            PostMessageW(left, WM_CLOSE, 0, 0);
    }
    static std::wstring logPath() {
        return layout::shellFolder(CSIDL_APPDATA) + L"\\Morlex\\log\\zpassistantuninst.log";
    }
    bool run(const std::wstring& program, const std::wstring& arguments, test::Child& child) {
        return test::startChild(inQuotes(program) + L" " + arguments, child);
    }
    // What every complete uninstall removes, and what it leaves in place.
    void expectUninstalled() {
        EXPECT_FALSE(exists(install_ + L"\\zpmarket.exe"));
        EXPECT_FALSE(exists(install_ + L"\\zputility.dll"));
        EXPECT_FALSE(exists(install_ + L"\\zpmkuninst.exe"));
        EXPECT_FALSE(layout::keyExists(HKEY_CURRENT_USER, layout::kProductKey));
        EXPECT_FALSE(layout::keyExists(HKEY_CURRENT_USER, layout::kUninstallKey));
        EXPECT_FALSE(layout::keyExists(HKEY_LOCAL_MACHINE, layout::kUninstallKey));
        // Every entry that starts the removed assistant.
        EXPECT_FALSE(layout::valueExists(HKEY_CURRENT_USER, layout::kRunKey, L"MorlexAssistant"));
        EXPECT_FALSE(layout::valueExists(HKEY_CURRENT_USER, layout::kRunKey, L"zpmarket"));
        EXPECT_FALSE(layout::keyExists(HKEY_CLASSES_ROOT, L".apk"));
        EXPECT_FALSE(layout::keyExists(HKEY_CLASSES_ROOT, L"ktapp"));
        const std::wstring name = layout::kProductName;
        const std::wstring programs = layout::shellFolder(CSIDL_PROGRAMS) + L"\\" + name;
        EXPECT_FALSE(exists(layout::shellFolder(CSIDL_DESKTOPDIRECTORY) + L"\\" + name + L".lnk"));
        EXPECT_FALSE(exists(layout::shellFolder(CSIDL_STARTMENU) + L"\\" + name + L".lnk"));
        EXPECT_FALSE(exists(programs + L"\\" + name + L".lnk"));
        // The uninstall entry under the product's name and the uninstaller's
        // shortcut would name a program that is gone.
        EXPECT_FALSE(layout::keyExists(HKEY_LOCAL_MACHINE, layout::kNamedUninstallKey));
        EXPECT_FALSE(exists(programs + L"\\" + name + L"\x5378\x8F7D\x5668.lnk"));
    }

    std::wstring base_;
    std::wstring install_;
};

}  // namespace

TEST_F(UninstallRun, SilentRunStagesACopyThatRemovesTheInstallAndThenItself) {
    // The user's data beside the product, a link planted inside the install
    // folder pointing at it, and programs running from the folder and from a
    // sub-folder of it.
    const std::wstring data = base_ + L"\\user data";
    CreateDirectoryW(data.c_str(), nullptr);
    ASSERT_TRUE(test::writeFile(data + L"\\keep.txt", "mine"));
    ASSERT_TRUE(layout::makeUnixLink(install_ + L"\\planted", data));
    CreateDirectoryW((install_ + L"\\sub").c_str(), nullptr);
    CopyFileW((test::binDir() + L"zptest_child.exe").c_str(), (install_ + L"\\sub\\helper.exe").c_str(), FALSE);
    CopyFileW((test::binDir() + L"zputility.dll").c_str(), (install_ + L"\\sub\\zputility.dll").c_str(), FALSE);
    test::Child assistant, helper, uninstaller;
    ASSERT_TRUE(test::startChild(inQuotes(install_ + L"\\zpmarket.exe") + L" sleep:60000", assistant));
    ASSERT_TRUE(test::startChild(inQuotes(install_ + L"\\sub\\helper.exe") + L" sleep:60000", helper));

    ASSERT_TRUE(run(install_ + L"\\zpmkuninst.exe", L"-silence", uninstaller));
    EXPECT_EQ(0, uninstaller.wait(30000));
    ASSERT_TRUE(test::pumpUntil([&] { return !exists(install_ + L"\\zpmarket.exe"); }, 30000));
    EXPECT_EQ(0, assistant.wait(5000)) << "the program running from the install folder is ended";
    EXPECT_EQ(-1, helper.wait(0)) << "a program in a sub-folder keeps running";
    TerminateProcess(helper.process, 0);
    helper.wait(5000);

    // The copy removed the entries after the files, then went itself.
    EXPECT_TRUE(test::pumpUntil([] { return layout::stagedCopies() == 0; }, 40000)) << "the staged copy stays behind";
    expectUninstalled();
    EXPECT_EQ("mine", test::readFile(data + L"\\keep.txt")) << "the link's target went with it";
    const std::wstring log = uninstallLog();
    EXPECT_NE(std::wstring::npos, log.find(L"uninst, method = 1.")) << log;
    EXPECT_NE(std::wstring::npos, log.find(L"uninst, method = 3.")) << log;
    EXPECT_NE(std::wstring::npos, log.find(L"-silencedelete -path \"" + install_ + L"\"")) << log;
}

TEST_F(UninstallRun, NormalRunAsksEndsTheRunningAssistantAndShowsTheRemoval) {
    // An assistant running from anywhere blocks the uninstall until the user
    // lets the uninstaller end it.
    const std::wstring elsewhere = base_ + L"\\elsewhere";
    CreateDirectoryW(elsewhere.c_str(), nullptr);
    CopyFileW((test::binDir() + L"zptest_child.exe").c_str(), (elsewhere + L"\\zpmarket.exe").c_str(), FALSE);
    CopyFileW((test::binDir() + L"zputility.dll").c_str(), (elsewhere + L"\\zputility.dll").c_str(), FALSE);
    test::Child assistant, uninstaller;
    ASSERT_TRUE(test::startChild(inQuotes(elsewhere + L"\\zpmarket.exe") + L" sleep:60000", assistant));
    ASSERT_EQ(-1, assistant.wait(500)) << "the stand-in assistant runs";

    // The stand-in for a planted ping.exe (below) writes its command line
    // here; the uninstaller hands the setting down to what it starts.
    const std::wstring ranExe = base_ + L"\\ping_exe_ran.txt";
    SetEnvironmentVariableW(L"ZPTEST_CHILD_CMDLINE", ranExe.c_str());
    ASSERT_TRUE(run(install_ + L"\\zpmkuninst.exe", L"", uninstaller));
    SetEnvironmentVariableW(L"ZPTEST_CHILD_CMDLINE", nullptr);
    HWND window = nullptr;
    ASSERT_TRUE(test::pumpUntil([&] { return (window = FindWindowW(kWindowClass, nullptr)) != nullptr; }, 20000));
    test::pumpFor(500);
    click(window, 379, 348);  // "确定"
    // The running check logs the assistant it found, then posts the running
    // page, which is shown before the next click is taken.
    ASSERT_TRUE(test::pumpUntil([] { return uninstallLog().find(L"uninst is main frame running") != std::wstring::npos; },
                                30000))
        << uninstallLog();
    test::pumpFor(500);
    EXPECT_EQ(-1, uninstaller.wait(0)) << "waits on the running page";
    EXPECT_TRUE(exists(install_ + L"\\zpmarket.exe"));
    click(window, 379, 348);  // "继续卸载"
    EXPECT_NE(-1, assistant.wait(10000)) << "the running assistant is ended";
    EXPECT_EQ(0, uninstaller.wait(20000));

    // The staged copy shows its progress and then its finish page until closed.
    ASSERT_TRUE(test::pumpUntil([&] { return !exists(install_); }, 30000));
    HWND staged = nullptr;
    ASSERT_TRUE(test::pumpUntil([&] { return (staged = FindWindowW(kWindowClass, nullptr)) != nullptr; }, 10000));
    // Programs named like the one the clean-up waits with, planted beside the
    // staged copy's folder: the elevated clean-up must start neither.
    const std::wstring root = layout::stagingRoot();
    const std::wstring ranBat = base_ + L"\\ping_bat_ran.txt";
    ASSERT_TRUE(test::writeFile(root + L"\\ping.bat", "@echo ran> \"" + utility::ustring::toUtf8(ranBat) + "\"\r\n"));
    ASSERT_TRUE(CopyFileW((test::binDir() + L"zptest_child.exe").c_str(), (root + L"\\ping.exe").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW((test::binDir() + L"zputility.dll").c_str(), (root + L"\\zputility.dll").c_str(), FALSE));
    // The start menu's link goes last, just before the finish page is posted.
    const std::wstring startMenuLink = layout::shellFolder(CSIDL_STARTMENU) + L"\\" + layout::kProductName + L".lnk";
    ASSERT_TRUE(test::pumpUntil([&] { return !exists(startMenuLink); }, 30000));
    test::pumpFor(500);
    click(staged, 300, 323);  // "确定" of the finish page
    EXPECT_TRUE(test::pumpUntil([] { return FindWindowW(kWindowClass, nullptr) == nullptr; }, 10000));
    EXPECT_TRUE(test::pumpUntil([] { return layout::stagedCopies() == 0; }, 40000)) << "the staged copy stays behind";
    EXPECT_FALSE(exists(ranBat)) << "the planted ping.bat ran";
    EXPECT_FALSE(exists(ranExe)) << "the planted ping.exe ran";
    for (const wchar_t* planted : {L"\\ping.bat", L"\\ping.exe", L"\\zputility.dll"})
        DeleteFileW((root + planted).c_str());
    expectUninstalled();
    const std::wstring log = uninstallLog();
    EXPECT_NE(std::wstring::npos, log.find(L"uninst, method = 0.")) << log;
    EXPECT_NE(std::wstring::npos, log.find(L"uninst, method = 2.")) << log;
}

TEST_F(UninstallRun, CopyInAnUnrelatedFolderDeletesNothing) {
    const std::wstring unrelated = base_ + L"\\downloads";
    CreateDirectoryW(unrelated.c_str(), nullptr);
    CopyFileW((test::binDir() + L"zpmkuninst.exe").c_str(), (unrelated + L"\\zpmkuninst.exe").c_str(), FALSE);
    ASSERT_TRUE(test::writeFile(unrelated + L"\\keep.txt", "mine"));
    const int stagedBefore = layout::stagedCopies();
    // An unelevated process may point the registered folder anywhere.
    layout::setString(HKEY_CURRENT_USER, layout::kProductKey, L"InstallDir", unrelated);

    // From its own folder, and as a staged copy told to delete that folder.
    const std::wstring runs[] = {L"-silence", L"-silencedelete -path " + inQuotes(unrelated),
                                 L"-silencedelete -path " + inQuotes(base_)};
    for (const std::wstring& arguments : runs) {
        test::Child uninstaller;
        ASSERT_TRUE(run(unrelated + L"\\zpmkuninst.exe", arguments, uninstaller));
        EXPECT_EQ(0, uninstaller.wait(20000)) << arguments;
        test::pumpFor(1000);
        EXPECT_EQ("mine", test::readFile(unrelated + L"\\keep.txt")) << arguments;
        EXPECT_TRUE(exists(install_ + L"\\zpmarket.exe")) << arguments;
        EXPECT_TRUE(layout::keyExists(HKEY_CURRENT_USER, layout::kProductKey)) << arguments;
        EXPECT_TRUE(exists(layout::shellFolder(CSIDL_DESKTOPDIRECTORY) + L"\\" + layout::kProductName + L".lnk"))
            << arguments;
        EXPECT_EQ(stagedBefore, layout::stagedCopies()) << arguments << ": no copy was staged";
    }
    EXPECT_NE(std::wstring::npos, uninstallLog().find(L"is not the install folder of the assistant")) << uninstallLog();
}
