// The product as a user meets it, in a Wine prefix of its own: the real
// installer puts it in place, the assistant runs from the install folder
// beside the emulator stand-in and the web stand-in's game-center catalogue,
// and the uninstaller it installed takes it away again. The steps run in
// file order and build on each other; each one checks what the programs left
// in files, the registry, their logs and the stand-ins' records.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "assistant/ui/ZPMenuWnd.h"
#include "assistant/ui/browser/PageCallStandIn.h"
#include "assistant/ui/tiles/ZPGameListHelper.h"
#include "installer/InstallConstants.h"
#include "tests/fakes/FakeEmulator.h"
#include "tests/installer/InstallTestSupport.h"
#include "tests/support/Signing.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WebStub.h"
#include "utility/system/ScopedWin.h"
#include "utility/system/ufile.h"
#include "utility/system/ustring.h"
#include "utility/xml/XmlDocument.h"
#include "utility/xml/XmlElement.h"

namespace {

const wchar_t kInstallFolder[] = L"C:\\Morlex\\assistant\\";
const wchar_t kTitle[] = L"\x6F84\x67AB\x624B\x6E38\x52A9\x624B";  // "澄枫手游助手"
const wchar_t kLocalPackage[] = L"io.appium.android.apis";
const wchar_t kCenterPackage[] = L"io.appium.settings";
const wchar_t kCenterActivity[] = L"io.appium.settings.Settings";
// The catalogue's game comes in two pieces: the stand-in closes the first
// answer after this many bytes, the resumed request fetches the rest.
const int kCutAt = 2000000;

std::wstring inQuotes(const std::wstring& path) {
    return L"\"" + path + L"\"";
}

std::wstring fixture(const std::wstring& name) {
    return std::wstring(ZP_FIXTURE_DIR) + name;
}

// The log files are UTF-16LE; the checks look for English log texts.
std::string readUtf16(const std::wstring& path) {
    const std::string bytes = test::readFile(path);
    if (bytes.size() < 2)
        return std::string();
    const auto* text = reinterpret_cast<const wchar_t*>(bytes.data());
    int chars = static_cast<int>(bytes.size() / 2);
    if (text[0] == 0xFEFF) {
        ++text;
        --chars;
    }
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, chars, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, chars, &out[0], n, nullptr, nullptr);
    return out;
}

std::string narrow(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
    if (n > 1)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], n, nullptr, nullptr);
    return out;
}

std::wstring assistantLog() {
    return utility::ufile::appdataDir() + L"\\Morlex2\\log\\zpassistant.log";
}

struct MainWindowSearch {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK matchMainWindow(HWND window, LPARAM param) {
    auto* s = reinterpret_cast<MainWindowSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    if (owner != s->processId || !IsWindowVisible(window) || std::wstring(title) != kTitle)
        return TRUE;
    s->found = window;
    return FALSE;
}

// The visible main window of the assistant process; null while there is none.
HWND mainWindow(DWORD processId) {
    MainWindowSearch search{processId, nullptr};
    EnumWindows(matchMainWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// One record of a "gamelist.xml"; empty attributes when it is not there.
struct Game {
    bool found = false;
    std::wstring installed, activity, apkpath, recvsize, totalsize, downloaded;
};

Game gameIn(const std::wstring& listPath, const std::wstring& package) {
    Game game;
    utility::XmlDocument doc;
    if (!doc.loadFromFile(listPath) || !doc.rootElement())
        return game;
    const utility::XmlElement* root = doc.rootElement();
    for (int i = 0; i < root->childCount(); ++i) {
        const utility::XmlElement* e = root->child(i);
        if (e->attribute(L"package") != package || e->attribute(L"vmIndex") != L"0")
            continue;
        game.found = true;
        game.installed = e->attribute(L"installed");
        game.activity = e->attribute(L"activity");
        game.apkpath = e->attribute(L"apkpath");
        game.recvsize = e->attribute(L"recvsize");
        game.totalsize = e->attribute(L"totalsize");
        game.downloaded = e->attribute(L"downloaded");
        break;
    }
    return game;
}

// The number of records, or -1 when the file is not a whole game list.
int recordCount(const std::wstring& listPath) {
    utility::XmlDocument doc;
    if (!doc.loadFromFile(listPath) || !doc.rootElement() || doc.rootElement()->name() != L"games")
        return -1;
    return doc.rootElement()->childCount();
}

// The numbers of a layout attribute such as pos="20,18,750,518".
std::vector<int> numbers(std::wstring_view text) {
    std::vector<int> out;
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find(L',', start), text.size());
        out.push_back(_wtoi(std::wstring(text.substr(start, end - start)).c_str()));
        start = end + 1;
    }
    return out;
}

// The element named name in a layout of the assistant's skin and those
// around it, outermost first; empty when there is none.
std::vector<const utility::XmlElement*> layoutPath(const utility::XmlElement& e, const std::wstring& name) {
    if (e.attribute(L"name") == name)
        return {&e};
    for (int i = 0; i < e.childCount(); ++i) {
        std::vector<const utility::XmlElement*> path = layoutPath(*e.child(i), name);
        if (!path.empty()) {
            path.insert(path.begin(), &e);
            return path;
        }
    }
    return {};
}

// The size attributes of a layout element; 0 for those it does not give.
struct LayoutBox {
    int width = 0;
    int height = 0;
    std::vector<int> padding{0, 0, 0, 0};  // left, top, right, bottom
    std::vector<int> inset{0, 0, 0, 0};
};

LayoutBox layoutBox(const utility::XmlElement& e) {
    LayoutBox box;
    box.width = _wtoi(std::wstring(e.attribute(L"width")).c_str());
    box.height = _wtoi(std::wstring(e.attribute(L"height")).c_str());
    for (auto [name, out] : {std::pair{L"padding", &box.padding}, std::pair{L"inset", &box.inset}}) {
        std::vector<int> values = numbers(e.attribute(name));
        if (values.size() == 4)
            *out = values;
    }
    return box;
}

// Where the element named name of a layout of the assistant's skin (the
// source tree's copy, which the build packs) sits: its top left corner in
// the window, summed over the floating elements around it and itself, and
// its and its parent's sizes.
struct LayoutPlace {
    bool found = false;
    POINT corner{0, 0};
    LayoutBox self;
    LayoutBox parent;
};

LayoutPlace layoutPlace(const std::wstring& layout, const std::wstring& name) {
    LayoutPlace place;
    utility::XmlDocument doc;
    if (!doc.loadFromFile(std::wstring(ZP_FIXTURE_DIR) + L"..\\..\\skins\\assistant\\" + layout) ||
        !doc.rootElement())
        return place;
    const std::vector<const utility::XmlElement*> path = layoutPath(*doc.rootElement(), name);
    if (path.size() < 2)
        return place;
    place.found = true;
    for (const utility::XmlElement* e : path) {
        const std::vector<int> pos = numbers(e->attribute(L"pos"));
        if (e->attribute(L"float") == L"true" && pos.size() == 4) {
            place.corner.x += pos[0];
            place.corner.y += pos[1];
        }
    }
    place.self = layoutBox(*path.back());
    place.parent = layoutBox(*path[path.size() - 2]);
    return place;
}

// A change notification of FindFirstChangeNotification.
struct FindChangeTraits : utility::HandleTraits {
    static void close(HANDLE h) { FindCloseChangeNotification(h); }
};
using ScopedFindChange = utility::ScopedResource<FindChangeTraits>;

// What the scenario carries from one step to the next.
struct World {
    std::wstring installFolder;  // with a trailing backslash
    std::wstring emulatorFolder;
    std::unique_ptr<installtest::OwnedChild> assistant;
    HWND window = nullptr;

    std::wstring gameList() const { return installFolder + L"gamelist.xml"; }
    std::string emulatorCalls() const { return test::readFile(test::fakeCallsPath(emulatorFolder)); }
    std::wstring instancePackages() const { return test::fakeState(emulatorFolder, L"instance0", L"packages"); }
};

World& world() {
    static World w;
    return w;
}

class Scenario : public ::testing::Test {
protected:
    void SetUp() override {
        // A step that finds its ground missing stops here instead of failing
        // in ways that only repeat the first failure.
        if (broken())
            GTEST_SKIP() << "an earlier step failed";
    }
    void TearDown() override {
        if (HasFatalFailure() || HasNonfatalFailure())
            broken() = true;
    }
    static bool& broken() {
        static bool value = false;
        return value;
    }

    World& w = world();

    // Starts the installed assistant with args, as the desktop shortcut or the
    // shell does, and waits for its main window.
    void startAssistant(const std::wstring& args) {
        w.assistant = std::make_unique<installtest::OwnedChild>();
        ASSERT_TRUE(test::startChild(inQuotes(w.installFolder + L"zpmarket.exe") + args, *w.assistant,
                                     w.installFolder));
        ASSERT_TRUE(test::pumpUntil([&] { return (w.window = mainWindow(w.assistant->processId)) != nullptr; },
                                    60000))
            << "no main window";
    }

    // Ends the assistant as a crash or the task manager does: no shutdown, no
    // last save.
    void killAssistant() {
        if (w.assistant && w.assistant->process) {
            TerminateProcess(w.assistant->process, 9);
            w.assistant->wait(10000);
        }
        w.assistant.reset();
        w.window = nullptr;
    }

    // The game-center page's window.external call, made in the running
    // assistant through the page-call door of the test build: its answer
    // (pubfunc::kPageCallDone, pubfunc::kPageCallRefused), or 0 when the
    // window has no door or did not answer.
    LRESULT pageCall(const std::vector<std::wstring>& call) {
        std::wstring text;
        for (const std::wstring& part : call)
            text += (text.empty() ? L"" : L"\n") + part;
        COPYDATASTRUCT data{pubfunc::kPageCallData, static_cast<DWORD>(text.size() * sizeof(wchar_t)), &text[0]};
        DWORD_PTR answer = 0;
        if (!SendMessageTimeoutW(w.window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, 30000,
                                 &answer))
            return 0;
        return static_cast<LRESULT>(answer);
    }

    static bool logHas(const std::string& text) {
        return readUtf16(assistantLog()).find(text) != std::string::npos;
    }
};

// The user cancels the first installation half way (the installer is ended
// while it writes the install folder): no installed file is left half
// written, and the next installation goes through.
TEST_F(Scenario, InstallerEndedHalfWayLeavesNoHalfWrittenFile) {
    const std::wstring folder = kInstallFolder;
    ASSERT_FALSE(installtest::exists(folder)) << "the prefix is not new";
    // Under Wine the installer's own choice of a drive falls on Z:, the Linux
    // root (C: fails its hot-plug query, Z: cannot be opened and so stays):
    // the folder is where an earlier installation would have registered it.
    installtest::registerFolder(folder);
    installtest::OwnedChild installer;
    ASSERT_TRUE(test::startChild(inQuotes(test::binDir() + L"zpmkinstall.exe") + L" --silence", installer));
    // Ended as soon as the first file appears: the extraction is under way.
    const bool appeared = test::pumpUntil(
        [&] { return !installtest::fileNames(folder).empty() || installer.wait(0) != -1; }, 60000);
    const bool running = installer.wait(0) == -1;
    TerminateProcess(installer.process, 1);
    installer.wait(10000);
    ASSERT_TRUE(appeared) << "no file appeared";
    ASSERT_TRUE(running) << "the installer ended before it was ended";

    const std::vector<std::wstring> payload = installtest::payloadNames();
    size_t whole = 0;
    for (const std::wstring& name : installtest::fileNames(folder)) {
        if (name.size() > 6 && name.compare(name.size() - 6, 6, L".zptmp") == 0)
            continue;  // an unfinished file under its temporary name
        ASSERT_NE(payload.end(), std::find(payload.begin(), payload.end(), name)) << narrow(name);
        EXPECT_EQ(test::readFile(installtest::payloadDir() + name), test::readFile(folder + name))
            << narrow(name) << " is half written";
        ++whole;
    }
    EXPECT_LT(whole, payload.size()) << "every file was in place: the installer was not ended half way";
}

TEST_F(Scenario, InstallPutsTheProductAndTheEmulatorInPlace) {
    {
        installtest::OwnedChild installer;
        ASSERT_TRUE(test::startChild(inQuotes(test::binDir() + L"zpmkinstall.exe") + L" --silence", installer));
        ASSERT_EQ(0, installer.wait(120000));
    }
    w.installFolder = installtest::readString(HKEY_CURRENT_USER, kProductRegKey, L"InstallDir");
    ASSERT_EQ(kInstallFolder, w.installFolder);

    // Every shipped file, whole, and the files the assistant writes, made
    // empty; nothing of the ended attempt remains.
    std::vector<std::wstring> payload = installtest::payloadNames();
    std::vector<std::wstring> installed = installtest::fileNames(w.installFolder);
    for (const wchar_t* written : {L"gamelist.xml", L"packagelist.xml", L"setting.ini"}) {
        const auto at = std::find(installed.begin(), installed.end(), written);
        ASSERT_NE(installed.end(), at) << narrow(written);
        installed.erase(at);
    }
    std::sort(payload.begin(), payload.end());
    std::sort(installed.begin(), installed.end());
    EXPECT_EQ(payload, installed);
    for (const std::wstring& name : payload)
        EXPECT_EQ(test::readFile(installtest::payloadDir() + name), test::readFile(w.installFolder + name))
            << narrow(name);

    EXPECT_EQ(std::wstring(kTitle), installtest::readString(HKEY_LOCAL_MACHINE, kUninstallRegKey, L"DisplayName"));
    EXPECT_EQ(L"ktapp", installtest::readString(HKEY_CLASSES_ROOT, L".apk", nullptr));
    EXPECT_EQ(inQuotes(w.installFolder + L"zpmarket.exe") + L" apk=\"%1\"",
              installtest::readString(HKEY_CLASSES_ROOT, L"ktapp\\Shell\\Open\\Command", nullptr));
    EXPECT_TRUE(installtest::exists(installtest::shellFolder(CSIDL_DESKTOPDIRECTORY) + L"\\" + kTitle + L".lnk"));

    // The emulator is another product, installed by its own installer.
    wchar_t local[MAX_PATH] = {};
    ASSERT_EQ(S_OK, SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, local));
    w.emulatorFolder = std::wstring(local) + L"\\Morlex Player";
    ASSERT_TRUE(test::installFakeEmulator(L"twoex", w.emulatorFolder));
    EXPECT_TRUE(installtest::exists(w.emulatorFolder + L"\\zpplayer.exe"));

    // The assistant reaches the web services at the stand-in's address.
    const std::wstring web = test::WebStub::url(L"");
    const std::wstring settings = w.installFolder + L"service.ini";
    for (const wchar_t* key : {L"api", L"page", L"feed"})
        ASSERT_TRUE(WritePrivateProfileStringW(L"web", key, web.c_str(), settings.c_str()));
}

// The user opens an APK file: the shell runs the command the installer
// registered for ".apk", which starts the assistant with the file; the game
// goes into the library and into the emulator.
TEST_F(Scenario, OpeningAnApkStartsTheAssistantAndAddsTheGame) {
    const std::wstring apk = test::makeTempDir(L"downloads") + L"\\" + kLocalPackage + L".apk";
    ASSERT_TRUE(CopyFileW(fixture(L"apk\\io.appium.android.apis.apk").c_str(), apk.c_str(), FALSE));
    std::wstring command = installtest::readString(HKEY_CLASSES_ROOT, L"ktapp\\Shell\\Open\\Command", nullptr);
    const size_t placeholder = command.find(L"%1");
    ASSERT_NE(std::wstring::npos, placeholder);
    command.replace(placeholder, 2, apk);
    const std::wstring program = inQuotes(w.installFolder + L"zpmarket.exe");
    ASSERT_EQ(0u, command.find(program));
    const std::wstring args = command.substr(program.size());
    ASSERT_NO_FATAL_FAILURE(startAssistant(args));

    ASSERT_TRUE(test::pumpUntil(
        [&] { return w.instancePackages().find(kLocalPackage) != std::wstring::npos; }, 120000))
        << "the game never reached the emulator";
    Game game;
    ASSERT_TRUE(test::pumpUntil([&] { return !(game = gameIn(w.gameList(), kLocalPackage)).activity.empty(); }, 30000));
    EXPECT_EQ(L"1", game.downloaded);
    EXPECT_EQ(L"io.appium.android.apis.ApiDemos", game.activity);
    EXPECT_NE(std::string::npos, w.emulatorCalls().find("installapk")) << w.emulatorCalls();

    const std::string log = readUtf16(assistantLog());
    EXPECT_NE(std::string::npos, log.find("zpassistant start"));
    EXPECT_NE(std::string::npos, log.find("cmd line is " + narrow(args.substr(1))));
    EXPECT_NE(std::string::npos, log.find("show main"));
}

// A second start while the assistant runs only brings the first one up.
TEST_F(Scenario, ASecondStartHandsOverToTheRunningAssistant) {
    installtest::OwnedChild second;
    ASSERT_TRUE(test::startChild(inQuotes(w.installFolder + L"zpmarket.exe"), second, w.installFolder));
    EXPECT_EQ(0, second.wait(60000));
    EXPECT_TRUE(test::pumpUntil([] { return logHas("already exit"); }, 10000));
    EXPECT_TRUE(test::pumpUntil([] { return logHas("onHandleWindowIPC, msg = 1115"); }, 10000));
    EXPECT_EQ(-1, w.assistant->wait(0)) << "the first assistant ended";
    EXPECT_EQ(w.window, mainWindow(w.assistant->processId));
}

// The game center's "downloadGame": the stand-in cuts the transfer, the tile
// stops paused with the part kept, and the page's second "downloadGame" (the
// user's click on the paused game) fetches only the rest. The whole APK is
// then installed into the emulator.
TEST_F(Scenario, AGameFromTheGameCenterIsCutResumedAndInstalled) {
    const std::wstring url = test::WebStub::url(L"/apk/io.appium.settings.apk?cut=" + std::to_wstring(kCutAt));
    const std::wstring icon = test::WebStub::url(L"/icon/io.appium.settings.png");
    const std::vector<std::wstring> download{L"downloadGame", kCenterPackage, L"\x8BBE\x7F6E", url, icon, L"1001"};
    EXPECT_EQ(pubfunc::kPageCallRefused, pageCall({L"noSuchCommand"}));
    ASSERT_EQ(pubfunc::kPageCallDone, pageCall(download));

    ASSERT_TRUE(test::pumpUntil([] { return logHas("game download failed package = io.appium.settings"); }, 60000));
    // The list is read as the assistant may be replacing it: a read that
    // meets the replace is taken again.
    Game paused;
    ASSERT_TRUE(test::pumpUntil([&] { return (paused = gameIn(w.gameList(), kCenterPackage)).found; }, 10000));
    ASSERT_FALSE(paused.apkpath.empty());
    EXPECT_FALSE(installtest::exists(paused.apkpath)) << "a cut download is in place as if whole";

    ASSERT_EQ(pubfunc::kPageCallDone, pageCall(download));
    ASSERT_TRUE(test::pumpUntil(
        [&] { return w.instancePackages().find(kCenterPackage) != std::wstring::npos; }, 120000))
        << "the game never reached the emulator";
    Game ready;
    ASSERT_TRUE(
        test::pumpUntil([&] { return !(ready = gameIn(w.gameList(), kCenterPackage)).activity.empty(); }, 30000));

    const std::string whole = test::readFile(fixture(L"apk\\io.appium.settings.apk"));
    EXPECT_EQ(whole, test::readFile(paused.apkpath)) << "the resumed file differs from the served one";
    EXPECT_EQ(kCenterActivity, ready.activity);
    EXPECT_EQ(L"1", ready.downloaded);
    EXPECT_EQ(ready.totalsize, ready.recvsize) << "the record is not complete";
    // Two requests: the first from the start, the second from where the
    // first was cut.
    const std::vector<std::string> ranges = test::WebStub::rangesOf("apk/io.appium.settings.apk");
    ASSERT_EQ(2u, ranges.size());
    EXPECT_EQ("bytes=0-", ranges[0]);
    EXPECT_NE(std::string::npos, ranges[1].find("bytes=" + std::to_string(kCutAt) + "-")) << ranges[1];
    EXPECT_TRUE(logHas("from web: add game. size = 5"));
    // The game center answers a call it ignored as one it made.
    EXPECT_FALSE(logHas("downloadGame refused"));
}

// The page's "startGame": the emulator's instance brings the game's activity
// to the front.
TEST_F(Scenario, AGameStartsInTheEmulator) {
    ASSERT_EQ(pubfunc::kPageCallDone, pageCall({L"startGame", kCenterPackage}));
    ASSERT_TRUE(test::pumpUntil(
        [&] { return test::fakeState(w.emulatorFolder, L"instance0", L"foreground") == kCenterPackage; }, 60000));
    EXPECT_NE(std::string::npos, w.emulatorCalls().find("am start -n io.appium.settings/io.appium.settings.Settings"))
        << w.emulatorCalls();
    EXPECT_TRUE(logHas("from web: start app. size = 1"));
}

// The user right-clicks the game's tile and picks "多开": the copy gets an
// emulator instance of its own and a record of its own in the library.
TEST_F(Scenario, ASecondInstanceOfAGameIsCreated) {
    // The middle of the second tile (the game center's game, after the local
    // one) in the list "gameList" of the layout.
    const LayoutPlace list = layoutPlace(L"mainframe.xml", L"gameListLayout");
    ASSERT_TRUE(list.found) << "no game list in the layout";
    const LPARAM tile =
        MAKELPARAM(list.corner.x + ZPGameListHelper::kCellWidth + ZPGameListHelper::kTileWidth / 2,
                   list.corner.y + ZPGameListHelper::kTileHeight / 2);
    PostMessageW(w.window, WM_MOUSEMOVE, 0, tile);
    PostMessageW(w.window, WM_RBUTTONDOWN, MK_RBUTTON, tile);
    PostMessageW(w.window, WM_RBUTTONUP, 0, tile);
    const HWND menu = installtest::waitForWindow(w.assistant->processId, L"assistantupdateframe", 30000);
    ASSERT_NE(nullptr, menu) << "no game menu";
    // "多开" is the third item of the menu's list.
    const LayoutPlace items = layoutPlace(L"xml_menu.xml", L"menuListLayout");
    ASSERT_TRUE(items.found) << "no item list in the menu's layout";
    const int top = items.corner.y + items.self.padding[1];
    PostMessageW(menu, WM_LBUTTONDOWN, MK_LBUTTON,
                 MAKELPARAM(items.corner.x + items.self.padding[0] + ZPMenuWnd::kItemWidth / 2,
                            top + 2 * ZPMenuWnd::kItemHeight + ZPMenuWnd::kItemHeight / 2));

    ASSERT_TRUE(test::pumpUntil(
        [&] { return test::fakeState(w.emulatorFolder, L"instance1", L"exists") == L"1"; }, 60000))
        << "no second emulator instance: " << w.emulatorCalls();
    EXPECT_NE(std::string::npos, w.emulatorCalls().find("add --name")) << w.emulatorCalls();
    utility::XmlDocument doc;
    ASSERT_TRUE(test::pumpUntil([&] { return doc.loadFromFile(w.gameList()) && doc.rootElement(); }, 10000));
    bool copied = false;
    for (int i = 0; i < doc.rootElement()->childCount(); ++i) {
        const utility::XmlElement* e = doc.rootElement()->child(i);
        copied = copied || (e->attribute(L"package") == kCenterPackage && e->attribute(L"vmIndex") == L"1" &&
                            e->attribute(L"gamename") == L"\x8BBE\x7F6E-1");
    }
    EXPECT_TRUE(copied) << "the copy is not in the library";
}

// The assistant is ended while it writes a large game list: the list on
// disk is the old one or the new one, whole, and the next start has every
// game.
TEST_F(Scenario, AnAssistantEndedDuringASaveLosesNoGame) {
    killAssistant();
    // A large game list, so that a save takes long enough to be caught: few
    // records (each is a tile to build at start-up) with long addresses.
    const int kExtra = 60;
    const std::wstring longQuery(200000, L'q');
    utility::XmlDocument doc;
    ASSERT_TRUE(doc.loadFromFile(w.gameList()));
    utility::XmlElement* root = doc.rootElement();
    ASSERT_NE(nullptr, root);
    int before = root->childCount() + kExtra;
    for (int i = 0; i < kExtra; ++i) {
        auto game = std::make_unique<utility::XmlElement>(L"game");
        const std::wstring n = std::to_wstring(i);
        for (auto [name, value] :
             std::vector<std::pair<const wchar_t*, std::wstring>>{{L"vmIndex", L"0"},
                                                                  {L"gamename", L"\x6E38\x620F " + n},
                                                                  {L"gameid", n},
                                                                  {L"installed", L"1"},
                                                                  {L"package", L"com.example.game" + n},
                                                                  {L"activity", L"com.example.game" + n + L".Main"},
                                                                  {L"url", L"http://127.0.0.1/" + n + L"?" + longQuery},
                                                                  {L"apkpath", L""},
                                                                  {L"recvsize", L"100"},
                                                                  {L"totalsize", L"100"},
                                                                  {L"downloaded", L"1"},
                                                                  {L"iconUrl", L""}})
            game->setAttribute(name, value);
        root->addChild(std::move(game));
    }
    ASSERT_TRUE(doc.saveToFile(w.gameList()));

    // A new game makes the assistant save the list (inside the page's call,
    // so the call is made from another thread); the assistant is ended as
    // soon as the new list is being written. A save that ended first (its
    // temporary file gone: moved over the list) added its game, and the
    // next start tries again with another one.
    const std::wstring temp = w.gameList() + L".tmp";
    bool endedInSave = false;
    for (int attempt = 1; attempt <= 5 && !endedInSave; ++attempt) {
        ASSERT_NO_FATAL_FAILURE(startAssistant(L""));
        ASSERT_FALSE(installtest::exists(temp));
        // Woken by every new name in the install folder.
        ScopedFindChange change(
            FindFirstChangeNotificationW(w.installFolder.c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME));
        ASSERT_TRUE(change.valid());
        const std::wstring package = L"com.example.saved" + std::to_wstring(attempt);
        std::thread page([this, package] {
            pageCall({L"downloadGame", package, L"\x5B58\x6863", test::WebStub::url(L"/apk/" + package + L".apk"), L"",
                      L"1003"});
        });
        bool writing = false;
        for (DWORD start = GetTickCount(); !writing && GetTickCount() - start < 30000;) {
            writing = installtest::exists(temp);
            if (!writing && WaitForSingleObject(change.get(), 1000) == WAIT_OBJECT_0)
                FindNextChangeNotification(change.get());
        }
        killAssistant();
        page.join();
        // Only a save that never finished leaves its temporary file.
        endedInSave = writing && installtest::exists(temp);
        std::cout << "attempt " << attempt << (endedInSave ? ": ended while the list was written"
                                                           : ": the save ended before the assistant") << std::endl;
        const int after = recordCount(w.gameList());
        EXPECT_TRUE(after == before || after == before + 1) << after << " records, " << before << " before";
        ASSERT_TRUE(gameIn(w.gameList(), kCenterPackage).found);
        ASSERT_TRUE(gameIn(w.gameList(), kLocalPackage).found);
        before = std::max(before, after);
    }
    ASSERT_TRUE(endedInSave) << "no attempt ended the assistant during a save";

    // The next start reads the whole list.
    ASSERT_NO_FATAL_FAILURE(startAssistant(L""));
    ASSERT_EQ(pubfunc::kPageCallDone, pageCall({L"getVersion"}));
    EXPECT_TRUE(gameIn(w.gameList(), kCenterPackage).found);
    EXPECT_GE(recordCount(w.gameList()), before);
}

// The assistant's start-up check finds a newer version; the user accepts it,
// the updater comes down, passes its signature check against the configured
// publisher, and starts when the assistant has ended.
TEST_F(Scenario, AnAcceptedUpdateRunsTheSignedUpdaterAtExit) {
    killAssistant();
    const std::string folder = "scenario-update";
    ASSERT_TRUE(test::WebStub::publish(folder + "/updater.exe",
                                       test::readFile(test::signing::program(L"zpfake_updater",
                                                                              test::signing::Signed))));
    const std::wstring base = test::WebStub::url(L"/" + utility::ustring::toWString(folder));
    ASSERT_TRUE(test::WebStub::publish(folder + "/checkKTHelperVersion",
                                       "{\"version\":\"1.0.14\",\"url\":\"" + utility::ustring::toUtf8(base) +
                                           "/updater.exe\"}"));
    const std::wstring settings = w.installFolder + L"service.ini";
    ASSERT_TRUE(WritePrivateProfileStringW(L"signing", L"publisher", test::signing::publisher().c_str(),
                                           settings.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(L"web", L"api", base.c_str(), settings.c_str()));
    ASSERT_NO_FATAL_FAILURE(startAssistant(L""));

    const HWND offer = installtest::waitForWindow(w.assistant->processId, L"zp_updateframe", 60000);
    ASSERT_NE(nullptr, offer) << "no update window";
    ASSERT_TRUE(test::pumpUntil([&] { return IsWindowVisible(offer) != FALSE; }, 30000));
    test::pumpFor(500);
    // "立即更新": the left of the two buttons centred in the button bar at
    // the bottom of the window.
    const LayoutPlace sure = layoutPlace(L"xml_updateframe.xml", L"updateSureBtn");
    const LayoutPlace later = layoutPlace(L"xml_updateframe.xml", L"cancelBtn");
    ASSERT_TRUE(sure.found && later.found) << "no buttons in the update window's layout";
    const LayoutBox& bar = sure.parent;
    RECT client{};
    GetClientRect(offer, &client);
    const int row = sure.self.width + later.self.padding[0] + later.self.width;
    const int left = bar.inset[0] + (client.right - bar.inset[0] - bar.inset[2] - row) / 2;
    const LPARAM accept =
        MAKELPARAM(left + sure.self.width / 2, client.bottom - bar.height + bar.inset[1] + sure.self.height / 2);
    PostMessageW(offer, WM_MOUSEMOVE, 0, accept);
    PostMessageW(offer, WM_LBUTTONDOWN, MK_LBUTTON, accept);
    PostMessageW(offer, WM_LBUTTONUP, 0, accept);

    EXPECT_EQ(0, w.assistant->wait(60000)) << "the finished download ends the assistant";
    // The assistant runs elevated here: the updater goes to its own folder.
    const std::wstring marker = w.installFolder + L"program_ran.txt";
    ASSERT_TRUE(test::pumpUntil([&] { return !test::readFile(marker).empty(); }, 30000)) << "the updater never ran";
    EXPECT_NE(std::string::npos, test::readFile(marker).find("--path=\"" + narrow(w.installFolder)))
        << test::readFile(marker);
    EXPECT_EQ(test::readFile(test::signing::program(L"zpfake_updater", test::signing::Signed)),
              test::readFile(w.installFolder + L"\x6F84\x67AB\x52A9\x624B\x66F4\x65B0.exe"));
    EXPECT_TRUE(logHas("update url: " + narrow(base) + "/checkKTHelperVersion"));
    EXPECT_EQ(1u, test::WebStub::rangesOf(folder + "/updater.exe").size());

    // The user starts the assistant again; the server has nothing newer now.
    w.assistant.reset();
    ASSERT_TRUE(WritePrivateProfileStringW(L"web", L"api", test::WebStub::url(L"").c_str(), settings.c_str()));
    ASSERT_NO_FATAL_FAILURE(startAssistant(L""));
}

// The uninstaller the installer put in place ends the running assistant and
// takes the product away; the emulator, another product, stays.
TEST_F(Scenario, UninstallTakesTheProductAway) {
    const std::wstring uninstallLog = utility::ufile::appdataDir() + L"\\Morlex\\log\\zpassistantuninst.log";
    {
        installtest::OwnedChild uninstaller;
        ASSERT_TRUE(test::startChild(inQuotes(w.installFolder + kUninstallerExe) + L" -silence", uninstaller));
        EXPECT_EQ(0, uninstaller.wait(60000));
    }
    EXPECT_TRUE(test::pumpUntil([&] { return !installtest::exists(w.installFolder); }, 60000))
        << "the install folder stays";
    EXPECT_NE(-1, w.assistant->wait(10000)) << "the assistant still runs";
    w.assistant.reset();

    // The staged copy removes the entries and the shortcuts after the files.
    const std::wstring shortcut = installtest::shellFolder(CSIDL_DESKTOPDIRECTORY) + L"\\" + kTitle + L".lnk";
    EXPECT_TRUE(test::pumpUntil([&] { return !installtest::exists(shortcut); }, 30000)) << "the shortcut stays";
    EXPECT_EQ(L"", installtest::readString(HKEY_CURRENT_USER, kProductRegKey, L"InstallDir"));
    EXPECT_EQ(L"", installtest::readString(HKEY_LOCAL_MACHINE, kUninstallRegKey, L"DisplayName"));
    EXPECT_FALSE(readUtf16(uninstallLog).empty());
    EXPECT_TRUE(installtest::exists(w.emulatorFolder + L"\\zpplayer.exe"));
    EXPECT_NE(std::wstring::npos, w.instancePackages().find(kCenterPackage));
}

}  // namespace
