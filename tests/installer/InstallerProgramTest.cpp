#include "installer/InstallConstants.h"
#include "installer/InstallFolderRights.h"
#include "installer/InstallLocation.h"

#include "tests/installer/InstallTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WebStub.h"
#include "utility/system/ufile.h"
#include "utility/system/ustring.h"
#include "utility/xml/XmlDocument.h"
#include "utility/xml/XmlElement.h"

#include <gtest/gtest.h>

#include <aclapi.h>
#include <objbase.h>
#include <sddl.h>
#include <shlobj.h>
#include <shobjidl.h>

// The built zpmkinstall.exe, run as the user and the updater run it, against
// the prefix's real registry, folders and shell.
namespace {

const wchar_t kProgramFilesFolder[] = L"C:\\Program Files\\Morlex\\assistant\\";

// The target and working folder of a shortcut.
bool readLink(const std::wstring& lnk, std::wstring& target, std::wstring& dir) {
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return false;
    IPersistFile* file = nullptr;
    bool ok = SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
              SUCCEEDED(file->Load(lnk.c_str(), STGM_READ));
    wchar_t path[MAX_PATH] = {};
    ok = ok && SUCCEEDED(link->GetPath(path, MAX_PATH, nullptr, 0));
    target = path;
    ok = ok && SUCCEEDED(link->GetWorkingDirectory(path, MAX_PATH));
    dir = path;
    if (file)
        file->Release();
    link->Release();
    return ok;
}

// A DWORD value of HKEY_LOCAL_MACHINE; ~0 when missing.
DWORD readNumber(const wchar_t* key, const wchar_t* name) {
    DWORD value = ~0u;
    DWORD size = sizeof(value);
    RegGetValueW(HKEY_LOCAL_MACHINE, key, name, RRF_RT_REG_DWORD, nullptr, &value, &size);
    return value;
}

std::wstring installLog() {
    const std::string bytes =
        test::readFile(utility::ufile::appdataDir() + L"\\Morlex\\assistant\\log\\zpassistant_install.log");
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
}

std::wstring channelValue(const wchar_t* key) {
    wchar_t value[80] = {};
    GetPrivateProfileStringW(L"channel", key, L"", value, 80, installtest::channelFile().c_str());
    return value;
}

// A SID in its own SDDL form ("S-1-5-32-545"), also given as an alias ("BU").
std::string sidText(const std::wstring& sid) {
    PSID binary = nullptr;
    std::wstring text = sid;
    LPWSTR own = nullptr;
    if (ConvertStringSidToSidW(sid.c_str(), &binary) && ConvertSidToStringSidW(binary, &own))
        text = own;
    LocalFree(own);
    LocalFree(binary);
    return utility::ustring::toString(text);
}

// One entry of a DACL: "<sid> <flags> <mask>".
std::string aceText(const std::wstring& sid, DWORD flags, DWORD mask) {
    char numbers[32];
    snprintf(numbers, sizeof(numbers), " %02lx %06lx", static_cast<unsigned long>(flags),
             static_cast<unsigned long>(mask));
    return sidText(sid) + numbers;
}

// The DACL of a descriptor, entry by entry, "protected" first when it takes
// nothing from the parent.
std::vector<std::string> entriesOf(PSECURITY_DESCRIPTOR descriptor) {
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    std::vector<std::string> entries;
    if (!GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted))
        return {"no DACL"};
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    if (control & SE_DACL_PROTECTED)
        entries.push_back("protected");
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        if (!GetAce(dacl, i, reinterpret_cast<void**>(&ace)) || ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) {
            entries.push_back("not an allowing entry");
            continue;
        }
        LPWSTR sid = nullptr;
        ConvertSidToStringSidW(&ace->SidStart, &sid);
        entries.push_back(aceText(sid ? sid : L"?", ace->Header.AceFlags, ace->Mask));
        LocalFree(sid);
    }
    return entries;
}

std::vector<std::string> rightsOf(const wchar_t* sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr))
        return {"bad SDDL"};
    std::vector<std::string> entries = entriesOf(descriptor);
    LocalFree(descriptor);
    return entries;
}

// The DACL of path as the file system hands it back.
std::vector<std::string> storedRights(const std::wstring& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr,
                              nullptr, &descriptor) != ERROR_SUCCESS)
        return {"unreadable"};
    std::vector<std::string> entries = entriesOf(descriptor);
    LocalFree(descriptor);
    return entries;
}

class InstallerProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoInitialize(nullptr);
        traces_.clear();
    }
    void TearDown() override {
        // An assistant the installer started would outlive the test.
        if (InstallLocation::isProcessRunning(kAssistantExe))
            InstallLocation::killProcess(kAssistantExe);
        for (const std::wstring& folder : created_)
            test::removeTree(folder);
        traces_.clear();
        CoUninitialize();
    }
    // Runs the installer with arguments; answers its exit code (-1: still
    // running after timeoutMs).
    int runInstaller(const std::wstring& args, DWORD timeoutMs = 60000,
                     const std::wstring& program = test::binDir() + L"zpmkinstall.exe") {
        installtest::OwnedChild child;
        if (!test::startChild(L"\"" + program + L"\" " + args, child))
            return -2;
        return child.wait(timeoutMs);
    }
    void freshFolder(const std::wstring& folder) {
        test::removeTree(folder);
        created_.push_back(folder);
    }
    // C:\Morlex\<name>\assistant\, created empty and registered as the
    // install folder of an earlier installation.
    std::wstring registeredFolder(const std::wstring& name) {
        freshFolder(L"C:\\Morlex\\" + name);
        const std::wstring folder = L"C:\\Morlex\\" + name + L"\\assistant\\";
        installtest::registerFolder(folder);
        utility::ufile::makeDir(folder);
        return folder;
    }
    // A copy of the installer built for game id. The trusted setting in the
    // install folder names the API server (the stand-in); one beside the
    // installer, in a folder any user writes, names a dead one and is not
    // read. The build's channel id is written first; when that fails
    // ("openID" reads back as the default) the id comes from the file name,
    // so the channel file is made a folder.
    std::wstring gameInstaller(const std::wstring& id, const std::wstring& installFolder) {
        const std::wstring download = test::makeTempDir(L"download");
        created_.push_back(download);
        const std::wstring program = download + L"\\zpmkinstall_1.0.13." + id + L".exe";
        EXPECT_TRUE(CopyFileW((test::binDir() + L"zpmkinstall.exe").c_str(), program.c_str(), FALSE));
        EXPECT_TRUE(WritePrivateProfileStringW(L"web", L"api", test::WebStub::url(L"").c_str(),
                                               (installFolder + L"service.ini").c_str()));
        for (const wchar_t* name : {L"\\setting.ini", L"\\service.ini"})
            EXPECT_TRUE(WritePrivateProfileStringW(L"web", L"api", L"http://127.0.0.1:9", (download + name).c_str()));
        EXPECT_TRUE(utility::ufile::makeDir(installtest::channelFile()));
        return program;
    }

    installtest::ProductTraces traces_;
    std::vector<std::wstring> created_;
};

}  // namespace

TEST_F(InstallerProgramTest, SilentInstallWritesTheProductAndRegistersIt) {
    freshFolder(kProgramFilesFolder);
    installtest::registerFolder(kProgramFilesFolder);
    // A running assistant is ended first (the silent mode does not ask).
    const std::wstring elsewhere = test::makeTempDir(L"oldassistant");
    created_.push_back(elsewhere);
    ASSERT_TRUE(CopyFileW((test::binDir() + L"zptest_child.exe").c_str(), (elsewhere + L"\\zpmarket.exe").c_str(),
                          FALSE));
    CopyFileW((test::binDir() + L"zputility.dll").c_str(), (elsewhere + L"\\zputility.dll").c_str(), FALSE);
    installtest::OwnedChild running;
    ASSERT_TRUE(test::startChild(L"\"" + elsewhere + L"\\zpmarket.exe\" sleep:60000", running));

    ASSERT_EQ(0, runInstaller(L"--silence"));
    EXPECT_NE(-1, running.wait(5000));

    // Every shipped file, byte for byte.
    const std::vector<std::wstring> names = installtest::payloadNames();
    ASSERT_GE(names.size(), 7u);
    for (const std::wstring& name : names) {
        const std::string built = test::readFile(installtest::payloadDir() + name);
        ASSERT_FALSE(built.empty()) << name;
        EXPECT_TRUE(built == test::readFile(kProgramFilesFolder + name)) << name;
    }
    EXPECT_TRUE(installtest::exists(std::wstring(kProgramFilesFolder) + L"zpmarket.exe"));
    EXPECT_FALSE(InstallLocation::isProcessRunning(kAssistantExe));  // silent: not started

    // Registry values, stored with their terminating zero.
    DWORD size = 0;
    EXPECT_EQ(kProgramFilesFolder, installtest::readString(HKEY_CURRENT_USER, kProductRegKey, L"InstallDir", &size));
    EXPECT_EQ((wcslen(kProgramFilesFolder) + 1) * 2, size);
    EXPECT_EQ(L"1.0.13", installtest::readString(HKEY_CURRENT_USER, kProductRegKey, L"Version", &size));
    EXPECT_EQ(14u, size);
    for (const wchar_t* empty : {L"DataDir", L"InstallProgress"}) {
        size = 0;
        EXPECT_EQ(L"", installtest::readString(HKEY_CURRENT_USER, kProductRegKey, empty, &size)) << empty;
        EXPECT_EQ(2u, size) << empty;
    }
    // The entry of Windows' list of installed programs.
    const std::wstring uninstaller = std::wstring(L"\"") + kProgramFilesFolder + L"zpmkuninst.exe\"";
    const struct {
        const wchar_t* name;
        std::wstring value;
    } uninstall[] = {{L"UninstallString", uninstaller},
                     {L"QuietUninstallString", uninstaller + L" -silence"},
                     {L"DisplayName", kProductName},
                     {L"DisplayIcon", std::wstring(kProgramFilesFolder) + L"zpmarket.exe"},
                     {L"InstallLocation", kProgramFilesFolder},
                     {L"Publisher", L"Morlex"},
                     {L"URLInfoAbout", kPublisherSite},
                     {L"DisplayVersion", L"1.0.13"}};
    for (const auto& v : uninstall) {
        size = 0;
        EXPECT_EQ(v.value, installtest::readString(HKEY_LOCAL_MACHINE, kUninstallRegKey, v.name, &size)) << v.name;
        EXPECT_EQ((v.value.size() + 1) * 2, size) << v.name;
    }
    for (const wchar_t* flag : {L"NoModify", L"NoRepair"})
        EXPECT_EQ(1u, readNumber(kUninstallRegKey, flag)) << flag;
    // In KB: what the folder holds, the payload and the files users write.
    ULONGLONG bytes = installtest::payloadBytes();
    for (const wchar_t* file : installrights::kUserFiles)
        bytes += test::readFile(kProgramFilesFolder + std::wstring(file)).size();
    EXPECT_EQ(bytes / 1024, readNumber(kUninstallRegKey, L"EstimatedSize"));

    // File type and URL scheme; the program's path and the file's are quoted.
    const std::wstring command = std::wstring(L"\"") + kProgramFilesFolder + L"zpmarket.exe\" apk=\"%1\"";
    const std::wstring icon = std::wstring(kProgramFilesFolder) + L"apk_icon.ico";
    for (const wchar_t* type : {L".apk", L".xapk", L".apks", L".apkm"})
        EXPECT_EQ(L"ktapp", installtest::readString(HKEY_CLASSES_ROOT, type, nullptr)) << type;
    EXPECT_EQ(icon, installtest::readString(HKEY_CLASSES_ROOT, L"ktapp\\DefaultIcon", nullptr));
    EXPECT_EQ(command, installtest::readString(HKEY_CLASSES_ROOT, L"ktapp\\Shell\\Open\\Command", nullptr));
    EXPECT_EQ(icon, installtest::readString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\ktapp\\DefaultIcon", nullptr));
    EXPECT_EQ(command,
              installtest::readString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\ktapp\\Shell\\Open\\Command", nullptr));

    // Shortcuts.
    const std::wstring name = std::wstring(kProductName) + L".lnk";
    const std::wstring group = installtest::shellFolder(CSIDL_PROGRAMS) + L"\\" + kProductName + L"\\";
    const struct {
        std::wstring lnk;
        std::wstring target;
    } links[] = {
        {installtest::shellFolder(CSIDL_DESKTOPDIRECTORY) + L"\\" + name, L"zpmarket.exe"},
        {group + name, L"zpmarket.exe"},
        {installtest::shellFolder(CSIDL_STARTMENU) + L"\\" + name, L"zpmarket.exe"},
        // "澄枫手游助手卸载器"
        {group + kProductName + L"\x5378\x8F7D\x5668.lnk", L"zpmkuninst.exe"},
    };
    for (const auto& l : links) {
        std::wstring target, dir;
        ASSERT_TRUE(readLink(l.lnk, target, dir)) << l.lnk;
        EXPECT_EQ(kProgramFilesFolder + l.target, target) << l.lnk;
        EXPECT_EQ(kProgramFilesFolder, dir) << l.lnk;
    }

    // The channel ids; with them the game step adds no game. The lists users
    // write are there, empty, and load whole.
    EXPECT_EQ(L"410", channelValue(L"openID"));
    EXPECT_EQ(L"8410", channelValue(L"playerOpenID"));
    for (const auto& list : {std::make_pair(L"gamelist.xml", L"games"), std::make_pair(L"packagelist.xml", L"packages")}) {
        utility::XmlDocument doc;
        ASSERT_TRUE(doc.loadFromFile(kProgramFilesFolder + std::wstring(list.first))) << list.first;
        ASSERT_NE(nullptr, doc.rootElement()) << list.first;
        EXPECT_EQ(list.second, doc.rootElement()->name()) << list.first;
        EXPECT_EQ(0, doc.rootElement()->childCount()) << list.first;
    }
}

TEST_F(InstallerProgramTest, UpdateModeReinstallsAndRestartsTheAssistantFromItsFolder) {
    const std::wstring folder = registeredFolder(L"update");
    ASSERT_TRUE(test::writeFile(folder + L"zputility.dll", "damaged by a broken update"));
    const std::wstring log = utility::ufile::appdataDir() + L"\\Morlex2\\log\\zpassistant.log";
    DeleteFileW(log.c_str());

    // The updater's folder, exactly as the assistant passes it.
    ASSERT_EQ(0, runInstaller(L"--path=" + folder));
    EXPECT_TRUE(test::readFile(installtest::payloadDir() + L"zputility.dll") == test::readFile(folder + L"zputility.dll"));
    EXPECT_FALSE(installtest::exists(installtest::channelFile()));  // no game step
    // The assistant runs again, from that folder, with "--admin" only.
    ASSERT_TRUE(test::pumpUntil([] { return InstallLocation::isProcessRunning(kAssistantExe); }, 10000));
    std::wstring text;
    test::pumpUntil([&] {
        const std::string bytes = test::readFile(log);
        text.assign(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
        return text.find(L"cmd line is") != std::wstring::npos;
    }, 15000);
    InstallLocation::killProcess(kAssistantExe);
    const size_t at = text.rfind(L"cmd line is");
    ASSERT_NE(std::wstring::npos, at);
    EXPECT_EQ(L"cmd line is --admin", text.substr(at, text.find_first_of(L"\r\n", at) - at));
}

TEST_F(InstallerProgramTest, AGameInstallerAddsItsGameFromTheApiServer) {
    const std::wstring folder = registeredFolder(L"game");
    ASSERT_TRUE(test::writeFile(folder + L"gamelist.xml",
                                "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<games><game vmIndex=\"0\" "
                                "gamename=\"Old\" package=\"com.old\" downloaded=\"1\"/></games>"));
    ASSERT_EQ(0, runInstaller(L"--silence", 60000, gameInstaller(L"52013", folder)));
    const auto asked = test::WebStub::receivedBy("getGameInfo2");
    ASSERT_EQ(1u, asked.size());
    EXPECT_EQ("/getGameInfo2?appid=52013", asked[0].pathAndQuery);
    EXPECT_EQ("application/x-www-form-urlencoded", asked[0].contentType);

    const std::string list = test::readFile(folder + L"gamelist.xml");
    const size_t added = list.find("package=\"com.morlex.sanguo\"");
    ASSERT_NE(std::string::npos, added) << list;
    EXPECT_LT(added, list.find("package=\"com.old\""));
    EXPECT_NE(std::string::npos, list.find("gamename=\"\xE4\xB8\x89\xE5\x9B\xBD\xE5\xBF\x97\""));
    test::removeTree(installtest::channelFile());
}

// The elevated installer parses the server's reply: one nested three million
// deep is a parse error, the installer ends normally and the list stays.
TEST_F(InstallerProgramTest, AGameReplyNestedMillionsDeepIsRefusedAndTheInstallerEndsNormally) {
    const std::wstring folder = registeredFolder(L"deep");
    const std::string list =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<games><game vmIndex=\"0\" "
        "gamename=\"Old\" package=\"com.old\" downloaded=\"1\"/></games>";
    ASSERT_TRUE(test::writeFile(folder + L"gamelist.xml", list));
    ASSERT_TRUE(test::WebStub::publish("getGameInfo2-52014.json", std::string(3000000, '[')));

    EXPECT_EQ(0, runInstaller(L"--silence", 60000, gameInstaller(L"52014", folder)));
    bool asked = false;
    for (const auto& r : test::WebStub::receivedBy("getGameInfo2"))
        asked |= r.pathAndQuery == "/getGameInfo2?appid=52014";
    EXPECT_TRUE(asked);
    const std::string after = test::readFile(folder + L"gamelist.xml");
    EXPECT_NE(std::string::npos, after.find("package=\"com.old\"")) << after;
    EXPECT_EQ(after.find("<game "), after.rfind("<game ")) << "no game added";
    test::removeTree(installtest::channelFile());
    test::WebStub::unpublish("getGameInfo2-52014.json");
}

TEST_F(InstallerProgramTest, AReadOnlyTargetEndsTheSilentInstallWithAFailureAndNoRegistration) {
    const std::wstring folder = registeredFolder(L"locked");
    ASSERT_TRUE(test::writeFile(folder + L"zputility.dll", "old"));
    SetFileAttributesW((folder + L"zputility.dll").c_str(), FILE_ATTRIBUTE_READONLY);

    // Silent: no box waits for a click; the installer ends with its failure.
    installtest::OwnedChild installer;
    ASSERT_TRUE(test::startChild(L"\"" + test::binDir() + L"zpmkinstall.exe\" --silence", installer));
    EXPECT_EQ(1, installer.wait(60000));
    EXPECT_EQ(nullptr, installtest::waitForWindow(installer.processId, L"KTPlayerMsgFrame", 0));
    EXPECT_EQ("old", test::readFile(folder + L"zputility.dll"));
    EXPECT_EQ(L"", installtest::readString(HKEY_CURRENT_USER, kProductRegKey, L"Version"));
    EXPECT_EQ(L"", installtest::readString(HKEY_LOCAL_MACHINE, kUninstallRegKey, L"DisplayName"));
    EXPECT_EQ(L"", installtest::readString(HKEY_CLASSES_ROOT, L".apk", nullptr));
    EXPECT_NE(std::wstring::npos, installLog().find(L"unattended install failed: the files could not be written to " +
                                                    folder));
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((folder + L"*.zptmp").c_str(), &fd);
    EXPECT_EQ(INVALID_HANDLE_VALUE, h);
    if (h != INVALID_HANDLE_VALUE)
        FindClose(h);
    SetFileAttributesW((folder + L"zputility.dll").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(InstallerProgramTest, ASecondInstallerSaysSoOrFailsWhenSilent) {
    freshFolder(L"C:\\Morlex\\second");
    installtest::registerFolder(L"C:\\Morlex\\second\\assistant\\");
    installtest::OwnedChild first;
    ASSERT_TRUE(test::startChild(L"\"" + test::binDir() + L"zpmkinstall.exe\"", first));
    HWND main = installtest::waitForWindow(first.processId, L"installMainWindow", 20000);
    ASSERT_NE(nullptr, main);
    EXPECT_TRUE(test::pumpUntil([&] { return IsWindowVisible(main) != FALSE; }, 5000));

    // Started by the user: the box says so, and Escape on it ends the
    // installer as its buttons do.
    installtest::OwnedChild second;
    ASSERT_TRUE(test::startChild(L"\"" + test::binDir() + L"zpmkinstall.exe\"", second));
    HWND box = installtest::waitForWindow(second.processId, L"KTPlayerMsgFrame", 20000);
    ASSERT_NE(nullptr, box);
    test::pumpFor(500);
    PostMessageW(box, WM_KEYDOWN, VK_ESCAPE, 0);
    PostMessageW(box, WM_KEYUP, VK_ESCAPE, 0);
    EXPECT_EQ(0, second.wait(10000)) << "the installer stays without its box";

    // Silent: nobody to tell; it ends at once with a failure.
    installtest::OwnedChild silent;
    ASSERT_TRUE(test::startChild(L"\"" + test::binDir() + L"zpmkinstall.exe\" --silence", silent));
    EXPECT_EQ(1, silent.wait(20000));
    EXPECT_NE(std::wstring::npos, installLog().find(L"unattended install failed: another installer is running"));

    EXPECT_EQ(-1, first.wait(0));  // unaffected
    EXPECT_FALSE(installtest::exists(L"C:\\Morlex\\second\\assistant"));
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(0, first.wait(10000));
}

// Below a drive root every user may create and change files; the assistant
// may run elevated from the install folder and trusts what it loads from
// there. Whether the installer makes the folder or finds it, users may only
// read and run what is inside, but for the entries an unelevated assistant
// writes, each with an entry of its own.
TEST_F(InstallerProgramTest, AFolderOutsideProgramFilesIsWritableByAdministratorsOnly) {
    // The rights the installer hands to the system, entry by entry.
    const DWORD readRun = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;
    const DWORD modify = readRun | FILE_GENERIC_WRITE | DELETE;
    const BYTE inherit = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    EXPECT_EQ((std::vector<std::string>{"protected", aceText(L"SY", inherit, FILE_ALL_ACCESS),
                                        aceText(L"BA", inherit, FILE_ALL_ACCESS), aceText(L"BU", inherit, readRun)}),
              rightsOf(installrights::kInstallFolderRights));
    EXPECT_EQ((std::vector<std::string>{aceText(L"BU", 0, modify)}), rightsOf(installrights::kUserFileRights));
    EXPECT_EQ((std::vector<std::string>{aceText(L"BU", inherit, modify)}), rightsOf(installrights::kUserFolderRights));
    EXPECT_EQ(0u, modify & (WRITE_DAC | WRITE_OWNER | FILE_DELETE_CHILD));

    // Wine keeps no descriptor: it reads one back from the owner's, group's
    // and others' mode bits and changes nothing for the rights of an entry
    // that exists. A folder created with the rights above does show them as
    // far as mode bits can: nothing for everyone.
    const std::string everyone = sidText(L"WD") + " ";
    const auto forEveryone = [&](const std::wstring& path) {
        for (const std::string& entry : storedRights(path)) {
            if (entry.compare(0, everyone.size(), everyone) == 0)
                return true;
        }
        return false;
    };
    freshFolder(L"C:\\Morlex\\rights");
    const std::wstring made = L"C:\\Morlex\\rights\\assistant\\";
    installtest::registerFolder(made);
    ASSERT_EQ(0, runInstaller(L"--silence"));
    EXPECT_FALSE(forEveryone(L"C:\\Morlex\\rights"));
    EXPECT_FALSE(forEveryone(made));
    EXPECT_TRUE(forEveryone(made + L"zpmarket.exe")) << "the prefix's own rights";
    for (const wchar_t* name : installrights::kUserFiles)
        EXPECT_TRUE(installtest::exists(made + name)) << name;
    for (const wchar_t* name : installrights::kUserFolders)
        EXPECT_TRUE(installtest::exists(made + name)) << name;

    // A writable entry that is another name of a file elsewhere (a hard link
    // planted while the folder was open to all) would hand that file to
    // users: the install fails instead.
    const std::wstring found = registeredFolder(L"found");
    const std::wstring elsewhere = test::makeTempDir(L"system");
    created_.push_back(elsewhere);
    ASSERT_TRUE(test::writeFile(elsewhere + L"\\system.ini", "[system]\r\n"));
    ASSERT_TRUE(CreateHardLinkW((found + L"setting.ini").c_str(), (elsewhere + L"\\system.ini").c_str(), nullptr));
    EXPECT_EQ(1, runInstaller(L"--silence"));
    EXPECT_EQ("[system]\r\n", test::readFile(elsewhere + L"\\system.ini"));
    EXPECT_NE(std::wstring::npos, installLog().find(L"install rights: " + found + L"setting.ini is a link"));
}
