// The product on a machine whose paths hold blanks and Chinese letters, in a
// Wine prefix of its own made for the user "张三" (whose ANSI code page is not
// Chinese): the real installer puts it into "C:\Program Files (x86)\澄枫 助手",
// the shell opens an APK from "我的 游戏" in the user's downloads through the
// ".apk" type, an update is handed over to that folder, and the uninstaller
// leaves nothing that names a removed program. The steps run in file order
// and build on each other.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/InstallConstants.h"
#include "tests/fakes/FakeEmulator.h"
#include "tests/installer/InstallTestSupport.h"
#include "tests/scenario/ScenarioSteps.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WebStub.h"
#include "utility/system/ScopedWin.h"
#include "utility/system/ufile.h"
#include "utility/xml/XmlDocument.h"
#include "utility/xml/XmlElement.h"

namespace {

// "C:\Program Files (x86)\澄枫 助手\"
const wchar_t kInstallFolder[] = L"C:\\Program Files (x86)\\\x6F84\x67AB \x52A9\x624B\\";
const wchar_t kUser[] = L"\x5F20\x4E09";  // "张三"
const wchar_t kTitle[] = L"\x6F84\x67AB\x624B\x6E38\x52A9\x624B";  // "澄枫手游助手"
const wchar_t kPackage[] = L"io.appium.android.apis";

std::wstring inQuotes(const std::wstring& path) {
    return L"\"" + path + L"\"";
}

// A UTF-16 log file as text.
std::wstring readLog(const std::wstring& path) {
    const std::string bytes = test::readFile(path);
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

std::wstring installerLog() {
    return utility::ufile::appdataDir() + L"\\Morlex\\assistant\\log\\zpassistant_install.log";
}

std::wstring assistantLog() {
    return utility::ufile::appdataDir() + L"\\Morlex2\\log\\zpassistant.log";
}

bool contains(const std::wstring& text, const std::wstring& part) {
    return text.find(part) != std::wstring::npos;
}

// An enumeration callback needs the system's calling convention, which a
// lambda lacks on i686.
BOOL CALLBACK matchMainWindow(HWND window, LPARAM param) {
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    if (!IsWindowVisible(window) || std::wstring(title) != kTitle)
        return TRUE;
    *reinterpret_cast<HWND*>(param) = window;
    return FALSE;
}

// The visible main window of an assistant, whoever started it.
HWND anyMainWindow() {
    HWND found = nullptr;
    EnumWindows(matchMainWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

// The "apkpath" of the game's record; empty when there is none.
std::wstring apkPathIn(const std::wstring& listPath, const std::wstring& package) {
    utility::XmlDocument doc;
    if (!doc.loadFromFile(listPath) || !doc.rootElement())
        return std::wstring();
    const utility::XmlElement* root = doc.rootElement();
    for (int i = 0; i < root->childCount(); ++i) {
        if (root->child(i)->attribute(L"package") == package)
            return std::wstring(root->child(i)->attribute(L"apkpath"));
    }
    return std::wstring();
}

// Every class whose open command names something in folder.
std::vector<std::wstring> classesNaming(const std::wstring& folder) {
    std::vector<std::wstring> found;
    std::wstring lower = folder;
    CharLowerW(&lower[0]);
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        DWORD length = 256;
        const LONG status = RegEnumKeyExW(HKEY_CLASSES_ROOT, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status != ERROR_SUCCESS)
            continue;
        std::wstring command =
            installtest::readString(HKEY_CLASSES_ROOT, std::wstring(name) + L"\\Shell\\Open\\Command", nullptr);
        CharLowerW(&command[0]);
        if (contains(command, lower))
            found.push_back(name);
    }
    return found;
}

struct World {
    std::wstring emulatorFolder;
    std::wstring apk;
    utility::ScopedHandle assistant;  // the running assistant, started by others
    HWND window = nullptr;

    std::wstring instancePackages() const { return test::fakeState(emulatorFolder, L"instance0", L"packages"); }

    // Waits for an assistant's main window and takes hold of its process.
    bool findAssistant(DWORD ms) {
        if (!test::pumpUntil([&] { return (window = anyMainWindow()) != nullptr; }, ms))
            return false;
        DWORD id = 0;
        GetWindowThreadProcessId(window, &id);
        assistant.reset(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id));
        return assistant.valid();
    }
    bool assistantEnded(DWORD ms) { return !assistant || WaitForSingleObject(assistant.get(), ms) == WAIT_OBJECT_0; }
};

World& world() {
    static World w;
    return w;
}

class ScenarioPaths : public ScenarioSteps {
protected:
    World& w = world();
    const std::wstring folder_ = kInstallFolder;
};

TEST_F(ScenarioPaths, TheSilentInstallGoesIntoAFolderWithBlanksAndChineseLetters) {
    wchar_t profile[MAX_PATH] = {};
    ASSERT_EQ(S_OK, SHGetFolderPathW(nullptr, CSIDL_PROFILE, nullptr, 0, profile));
    ASSERT_EQ(std::wstring(L"C:\\users\\") + kUser, profile) << "the prefix was not made for the user";
    ASSERT_FALSE(installtest::exists(folder_)) << "the prefix is not new";
    // Where an earlier installation registered it (under Wine the installer's
    // own pick would be Z:).
    installtest::registerFolder(folder_);
    {
        installtest::OwnedChild installer;
        ASSERT_TRUE(test::startChild(inQuotes(test::binDir() + L"zpmkinstall.exe") + L" --silence", installer));
        ASSERT_EQ(0, installer.wait(120000)) << "the silent install failed or waits";
    }
    EXPECT_TRUE(contains(readLog(installerLog()), L"get install Path from reg: " + folder_));
    for (const std::wstring& name : installtest::payloadNames())
        EXPECT_EQ(test::readFile(installtest::payloadDir() + name), test::readFile(folder_ + name))
            << testing::PrintToString(name);
    EXPECT_EQ(folder_, installtest::readString(HKEY_CURRENT_USER, kProductRegKey, L"InstallDir"));

    // Windows' list of installed programs can uninstall it.
    const std::wstring uninstaller = inQuotes(folder_ + kUninstallerExe);
    EXPECT_EQ(uninstaller, installtest::readString(HKEY_LOCAL_MACHINE, kUninstallRegKey, L"UninstallString"));
    EXPECT_EQ(uninstaller + L" -silence",
              installtest::readString(HKEY_LOCAL_MACHINE, kUninstallRegKey, L"QuietUninstallString"));
    EXPECT_EQ(folder_, installtest::readString(HKEY_LOCAL_MACHINE, kUninstallRegKey, L"InstallLocation"));
    EXPECT_EQ(L"ktapp", installtest::readString(HKEY_CLASSES_ROOT, L".apk", nullptr));

    // The emulator stand-in, by its own installer, into the user's folder.
    wchar_t local[MAX_PATH] = {};
    ASSERT_EQ(S_OK, SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, local));
    w.emulatorFolder = std::wstring(local) + L"\\Morlex Player";
    ASSERT_TRUE(test::installFakeEmulator(L"twoex", w.emulatorFolder));

    const std::wstring web = test::WebStub::url(L"");
    for (const wchar_t* key : {L"api", L"page", L"feed"})
        ASSERT_TRUE(WritePrivateProfileStringW(L"web", key, web.c_str(), (folder_ + L"service.ini").c_str()));
}

// The user double-clicks the APK: the shell reads ".apk" and runs its command
// with the file's path for %1.
TEST_F(ScenarioPaths, AnApkOpenedThroughTheShellReachesTheGameListAndTheEmulator) {
    wchar_t profile[MAX_PATH] = {};
    ASSERT_EQ(S_OK, SHGetFolderPathW(nullptr, CSIDL_PROFILE, nullptr, 0, profile));
    // "…\Downloads\我的 游戏\设置 v8 (1).apk"
    const std::wstring downloads = std::wstring(profile) + L"\\Downloads\\\x6211\x7684 \x6E38\x620F";
    ASSERT_TRUE(utility::ufile::makeDir(downloads));
    w.apk = downloads + L"\\\x8BBE\x7F6E v8 (1).apk";
    ASSERT_TRUE(CopyFileW((std::wstring(ZP_FIXTURE_DIR) + L"apk\\io.appium.android.apis.apk").c_str(), w.apk.c_str(),
                          FALSE));
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    {
        installtest::OwnedChild start;
        ASSERT_TRUE(test::startChild(inQuotes(std::wstring(system) + L"\\start.exe") + L" " + inQuotes(w.apk), start));
        EXPECT_EQ(0, start.wait(30000));
    }
    ASSERT_TRUE(w.findAssistant(60000)) << "no assistant window";

    ASSERT_TRUE(test::pumpUntil([&] { return contains(w.instancePackages(), kPackage); }, 120000))
        << "the game never reached the emulator";
    EXPECT_TRUE(test::pumpUntil([&] { return apkPathIn(folder_ + L"gamelist.xml", kPackage) == w.apk; }, 30000))
        << testing::PrintToString(apkPathIn(folder_ + L"gamelist.xml", kPackage));
    EXPECT_TRUE(contains(readLog(assistantLog()), L"cmd line is apk=\"" + w.apk + L"\""));
}

// The downloaded updater is the installer, started with the folder as the
// assistant hands it over: it updates that folder without a window and
// starts the assistant there again.
TEST_F(ScenarioPaths, AnUpdateIsHandedOverToThatFolder) {
    // A file the running assistant does not hold open.
    ASSERT_TRUE(test::writeFile(folder_ + L"apk_icon.ico", "damaged by a broken update"));
    {
        installtest::OwnedChild updater;
        ASSERT_TRUE(test::startChild(inQuotes(test::binDir() + L"zpmkinstall.exe") + L" --path=\"" + folder_ + L"\\\"",
                                     updater));
        ASSERT_EQ(0, updater.wait(120000)) << "the update failed or waits";
    }
    EXPECT_TRUE(w.assistantEnded(10000)) << "the running assistant was not ended for the update";
    EXPECT_EQ(test::readFile(installtest::payloadDir() + L"apk_icon.ico"), test::readFile(folder_ + L"apk_icon.ico"));
    const std::wstring log = readLog(installerLog());
    EXPECT_TRUE(contains(log, L"from update"));
    EXPECT_FALSE(contains(log, L"ignored"));
    ASSERT_TRUE(w.findAssistant(60000)) << "the assistant was not started again";
    EXPECT_TRUE(test::pumpUntil([] { return contains(readLog(assistantLog()), L"cmd line is --admin"); }, 10000));
}

// The uninstall Windows' list runs unattended: afterwards no class, URL
// scheme or start-with-Windows value names a removed program; the user's
// data stays.
TEST_F(ScenarioPaths, TheSilentUninstallLeavesNothingThatNamesARemovedProgram) {
    // Start with Windows, as the settings window writes it, and as an earlier
    // version did.
    const std::wstring program = folder_ + kAssistantExe;
    const wchar_t runKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    const std::wstring quoted = inQuotes(program);
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, runKey, L"zpmarket", REG_SZ, quoted.c_str(),
                                             static_cast<DWORD>((quoted.size() + 1) * sizeof(wchar_t))));
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, runKey, L"MorlexAssistant", REG_SZ, program.c_str(),
                                             static_cast<DWORD>((program.size() + 1) * sizeof(wchar_t))));
    ASSERT_EQ(std::vector<std::wstring>({L"ktapp"}), classesNaming(folder_));

    const std::wstring quiet = installtest::readString(HKEY_LOCAL_MACHINE, kUninstallRegKey, L"QuietUninstallString");
    {
        installtest::OwnedChild uninstaller;
        ASSERT_TRUE(test::startChild(quiet, uninstaller));
        EXPECT_EQ(0, uninstaller.wait(60000));
    }
    ASSERT_TRUE(test::pumpUntil([&] { return !installtest::exists(folder_); }, 60000)) << "the install folder stays";
    EXPECT_TRUE(w.assistantEnded(10000)) << "the assistant still runs";
    // The staged copy removes the entries after the files, the uninstall
    // entry last.
    EXPECT_TRUE(test::pumpUntil(
        [&] { return installtest::readString(HKEY_LOCAL_MACHINE, kUninstallRegKey, L"UninstallString").empty(); },
        30000));

    EXPECT_EQ(std::vector<std::wstring>(), classesNaming(folder_));
    EXPECT_EQ(L"", installtest::readString(HKEY_CLASSES_ROOT, L"ktapp\\Shell\\Open\\Command", nullptr));
    EXPECT_EQ(L"", installtest::readString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\ktapp\\Shell\\Open\\Command",
                                           nullptr));
    EXPECT_EQ(L"", installtest::readString(HKEY_CURRENT_USER, runKey, L"zpmarket"));
    EXPECT_EQ(L"", installtest::readString(HKEY_CURRENT_USER, runKey, L"MorlexAssistant"));
    // The user's own: the downloaded APK and the assistant's log.
    EXPECT_TRUE(installtest::exists(w.apk));
    EXPECT_TRUE(installtest::exists(assistantLog()));
}

}  // namespace
