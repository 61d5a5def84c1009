/*
 * Runs the application from start-up to shutdown and routes its user commands. init loads the
 * data, creates the main window hidden, and then decides whether this process stays, hands over to
 * an elevated copy or yields to a running instance. Menu, tray and IPC events all end in the same
 * show functions, and the secondary windows go through openFrame. uninit undoes the start-up in a
 * fixed order and also copes with an init that left early.
 */
#include "assistant/app/ZPAssistantImpl.h"

#include "assistant/app/BrowserEmulation.h"
#include "assistant/app/CrashReporter.h"
#include "assistant/app/Elevation.h"
#include "assistant/emulator/IconCache.h"
#include "assistant/emulator/IconLoader.h"
#include "assistant/emulator/ZPPlayerModel.h"
#include "assistant/games/ZPGameModel.h"
#include "assistant/games/ZPRecommendFeed.h"
#include "assistant/services/SystemTools.h"
#include "assistant/services/WebServices.h"
#include "assistant/services/ZPPackageList.h"
#include "assistant/services/ZPStatics.h"
#include "assistant/ui/ZPMainFrame.h"
#include "assistant/ui/ZPMenuWnd.h"
#include "assistant/ui/browser/CWebBrowser.h"
#include "assistant/ui/frames/ZPAboutFrame.h"
#include "assistant/ui/frames/ZPExitFrame.h"
#include "assistant/ui/frames/ZPPCInfoFrame.h"
#include "assistant/ui/frames/ZPSetupFrame.h"
#include "assistant/ui/msg/MessageBox.h"
#include "assistant/ui/tray/TrayiconControl.h"
#include "assistant/ui/update/ZPUpdateView.h"
#include "utility/log/logger.h"
#include "utility/system/ufile.h"
#include "utility/system/usystem.h"
#include "utility/thread/global.h"

using utility::logger;

// Instances find each other by this text alone, so a changed value would no longer match a running
// instance that uses the old one.
const wchar_t ZPAssistantImpl::kIPCName[] = L"{2266E930-7040-4A6B-B7C8-E44663785B9C}";

ZPAssistantImpl* ZPAssistantImpl::instance_ = nullptr;

namespace {

// name is what onMainMenu compares, text is the label the user sees.
struct MenuEntry {
    const wchar_t* name;
    const wchar_t* text;
};
// An empty name is a separator.
const MenuEntry kMainMenu[] = {
    {L"MENU_SETUP", L"基础设置"}, {L"MENU_IECACHE", L"清除缓存"}, {L"MENU_PCINFO", L"生成诊断"},
    {L"", L""},                   {L"MENU_BBS", L"反馈建议"},     {L"MENU_UPDATE", L"检查更新"},
    {L"", L""},                   {L"MENU_ABOUT", L"关于澄枫"},
};

// Creates the window of a kind on first request and shows it; the window
// clears the holder's pointer when it goes.
template <class Frame>
void openFrame(Frame*& holder, std::function<Frame*()> make, HWND owner, const wchar_t* title) {
    if (!holder) {
        Frame* frame = make();
        // The callback keeps a reference to the caller's pointer, so the holder must outlive the
        // window; here the holders are members of the application object.
        if (!frame->open(owner, title, [&holder] { holder = nullptr; })) {
            logger::doLog(logger::kError, L"window %s not created, error = %d", title,
                          static_cast<int>(GetLastError()));
            // The holder is still null at this point, so the next request tries again.
            delete frame;
            return;
        }
        holder = frame;
    }
    holder->ShowWindow(true, true);
}

}  // namespace

// The default update hook calls update() only when it runs, so constructing the application does
// not create the update view.
ZPAssistantImpl::ZPAssistantImpl()
    : checkUpdate([this](bool silent) { update().checkUpdate(silent); }),
      openUrl(&utility::usystem::openUrl) {}

// Defined here, where the window classes are complete; the header only declares them, and
// unique_ptr needs the full type to delete.
ZPAssistantImpl::~ZPAssistantImpl() = default;

ZPAssistantImpl* ZPAssistantImpl::instance() {
    if (!instance_)
        instance_ = new ZPAssistantImpl;
    return instance_;
}

// A later instance() call would build a fresh, uninitialised object, so this belongs after the
// last use.
void ZPAssistantImpl::destroy() {
    delete instance_;
    instance_ = nullptr;
}

bool ZPAssistantImpl::init(const std::wstring& cmdLine) {
    // Logging is set up first because the steps below write to the log.
    utility::global::init();
    utility::global::initLogFile(utility::ufile::appdataDir() + L"\\Morlex2\\log\\zpassistant.log");

    logger::doLog(logger::kPerf, L"--");
    logger::doLog(logger::kPerf, L"*****************************zpassistant start****************************");
    logger::doLog(logger::kPerf, L"init crash report");
    crashreporter::load();

    logger::doLog(logger::kPerf, L"static start");
    ZPStatics::instance().start();

    logger::doLog(logger::kPerf, L"cmd line is %s", cmdLine.c_str());
    // Must come before the first showMainFrame, which passes the parsed apk path to the window
    // only when it creates it.
    cmdLine_.parse(cmdLine);

    logger::doLog(logger::kPerf, L"init models");
    IconCache::instance().init();
    logger::doLog(logger::kPerf, L"load data");
    ZPGameModel::instance().load();
    ZPPackageList::instance().load();

    ieVersion_ = browseremulation::registerIENewVersion();

    logger::doLog(logger::kPerf, L"create main");
    // Created hidden, so an instance that leaves at one of the next two checks never shows a main
    // window.
    showMainFrame(false);

    // Checked before the mutex is taken: if this process already held it, the elevated copy could
    // take itself for a duplicate and leave.
    if (elevation::needsRelaunch(cmdLine_.admin)) {
        // The elevated copy is the running instance now; this one's game
        // list may be stale.
        saveGameListAtExit_ = false;
        // Passes the original text rather than the parsed options, so the copy receives the same
        // apk path and switches.
        elevation::relaunch(cmdLine);
        return false;
    }
    if (popupExistPwnd()) {
        logger::doLog(logger::kPerf, L"already exit");
        return false;
    }

    logger::doLog(logger::kPerf, L"show main");
    showMainFrame(true);
    // An apk path is enough by itself, while "--gamepage" counts only together with
    // "--frominstall". So "--gamepage" alone passes false, and both switches together pass true.
    if (mainFrame_)
        mainFrame_->selectStartPage(!cmdLine_.apk.empty() || (cmdLine_.fromInstall && cmdLine_.gamePage));

    logger::doLog(logger::kPerf, L"init ipc");
    initIPC();

    logger::doLog(logger::kPerf, L"init tray icon");
    // The control may exist without its icon being shown, so the two are checked separately.
    if (!tray_)
        tray_ = std::make_unique<view::TrayiconControl>(*this);
    if (!tray_->iconShown())
        tray_->addTrayIcon();

    update().checkUpdate(true);
    return true;
}

// Runs after every init, including one that returned false, so parts that were never created are
// skipped.
void ZPAssistantImpl::uninit() {
    // Given up first, so that a new start from here on can become the running instance instead of
    // deferring to one that is closing.
    mutex_.reset();
    // Tests the pointer instead of calling update(), which would create the view merely to stop
    // it.
    if (update_)
        update_->stop();
    if (tray_) {
        tray_->removeTrayIcon();
        tray_.reset();
    }
    ZPStatics::instance().stop();
    // A duplicate instance and one that restarted itself hold a list that the
    // running instance may have changed since: only the running one saves.
    if (saveGameListAtExit_)
        ZPGameModel::instance().save();
    // Its tiles end their downloads before the emulator work stops.
    mainFrame_.reset();
    ZPRecommendFeed::instance().shutdown();
    ZPPlayerModel::instance().stop();
    IconLoader::instance().shutdown();
    IconCache::instance().clear();
    // Left until the window, the models and the loaders are done. The main window is already gone,
    // so the view's owner callback now yields null.
    if (update_)
        update_->startUpdater();
    logger::doLog(logger::kPerf, L"******************* assistant end *************");
}

void ZPAssistantImpl::showMainFrame(bool show) {
    if (!mainFrame_) {
        auto frame = std::make_unique<ZPMainFrame>(ZPGameModel::instance(), ZPPlayerModel::instance());
        frame->setStartApk(cmdLine_.apk);
        frame->showExitWindow = [this] { showExitReminder(); };
        // Looks the window up when the menu is opened, because mainFrame_ is not yet set while
        // this callback is being installed.
        frame->showMainMenu = [this](int x, int y) {
            showMainMenu(mainFrame_ ? mainFrame_->GetHWND() : nullptr, x, y, false);
        };
        // On failure the local pointer frees the frame and mainFrame_ stays null; a later call
        // tries again, and users of mainFrame_ must check it.
        if (!frame->create()) {
            logger::doLog(logger::kError, L"main window not created, error = %d", static_cast<int>(GetLastError()));
            return;
        }
        mainFrame_ = std::move(frame);
    }
    mainFrame_->ShowWindow(show, true);
    if (show) {
        utility::usystem::showWndOnTop(mainFrame_->GetHWND());
        // The first picture goes up now, before the first page loads its
        // browser.
        UpdateWindow(mainFrame_->GetHWND());
    }
}

ZPUpdateView& ZPAssistantImpl::update() {
    // Asks for the owner window each time instead of storing a handle, since the view can be made
    // before the main window and outlives it.
    if (!update_)
        update_ = std::make_unique<ZPUpdateView>([this] { return mainFrame_ ? mainFrame_->GetHWND() : nullptr; });
    return *update_;
}

void ZPAssistantImpl::showMainWindow() {
    showMainFrame(true);
}

void ZPAssistantImpl::showTrayMenu(HWND owner, int x, int y) {
    showMainMenu(owner, x, y, true);
}

void ZPAssistantImpl::checkForUpdate() {
    checkUpdate(false);
}

// Without a main window the answer is false, so the message loop dispatches the message normally.
bool ZPAssistantImpl::offerToBrowsers(MSG* msg) {
    return mainFrame_ && mainFrame_->translateAccelerator(msg);
}

bool ZPAssistantImpl::popupExistPwnd() {
    // The handle is kept in a member because the name stays taken only as long as it is open. An
    // empty result is treated as another instance running.
    mutex_.reset(utility::usystem::createMutex(kIPCName, false, true));
    if (mutex_) {
        logger::doLog(logger::kPerf, L"CCmdLine::popupExistPwnd not exist");
        return false;
    }
    saveGameListAtExit_ = false;
    // The running instance takes the mutex before it creates its channel, so the open can fail;
    // this process then leaves without posting.
    utility::WindowIPC running;
    if (running.open(kIPCName)) {
        // We were started by the user and may take the foreground; pass that
        // right on so the running instance can come to the front.
        AllowSetForegroundWindow(ASFW_ANY);
        running.post(kShowMainMessage, 0, 0);
    }
    logger::doLog(logger::kPerf, L"ZPPlayerManager::popupExistPwnd exist");
    return true;
}

void ZPAssistantImpl::initIPC() {
    if (ipc_.create(kIPCName, this)) {
        // An elevated instance still hears the show request of an unelevated one.
        ipc_.allowMessage(kShowMainMessage);
    }
}

int ZPAssistantImpl::onHandleWindowIPC(unsigned msg, unsigned, long) {
    logger::doLog(logger::kPerf, L"onHandleWindowIPC, msg = %d", msg);
    // Other messages are only logged.
    if (msg == kShowMainMessage)
        showMainFrame(true);
    return 0;
}

void ZPAssistantImpl::showMainMenu(HWND owner, int x, int y, bool withExit) {
    for (const MenuEntry& entry : kMainMenu) {
        if (*entry.name)
            addMenuItem(owner, entry.name, entry.text);
        else
            addMenuSeparator();
    }
    if (withExit) {
        addMenuSeparator();
        addMenuItem(owner, L"MENU_EXIT", L"退出");
    }
    showMenu(withExit ? 2 : 3, [this](const std::wstring& name) { onMainMenu(name); }, x, y);
}

// The names must match those in kMainMenu and the extra exit item; a new entry needs a branch
// here, and an unknown name is only logged.
void ZPAssistantImpl::onMainMenu(const std::wstring& name) {
    logger::doLog(logger::kPerf, L"main menu %s", name.c_str());
    if (name == L"MENU_SETUP") {
        showSettings();
    } else if (name == L"MENU_IECACHE") {
        systemtools::clearIECache();
        msg::showMessageBox(mainFrame_ ? mainFrame_->GetHWND() : nullptr, L"缓存清理完成！", L"操作提示",
                            msg::okButton(nullptr));
    } else if (name == L"MENU_PCINFO") {
        showPcInfo();
    } else if (name == L"MENU_BBS") {
        openUrl(webservices::forumServer() + L"/forum.php?mod=forumdisplay&fid=74");
    } else if (name == L"MENU_UPDATE") {
        checkUpdate(false);
    } else if (name == L"MENU_ABOUT") {
        showAbout();
    } else if (name == L"MENU_EXIT") {
        // Ends the message loop in wWinMain, which then calls uninit; nothing is torn down while
        // the menu callback is still running.
        PostQuitMessage(0);
    }
}

void ZPAssistantImpl::showAbout() {
    openFrame<ZPAboutFrame>(
        about_, [this] { return new ZPAboutFrame(openUrl); }, mainFrame_ ? mainFrame_->GetHWND() : nullptr,
        L"关于");
}

void ZPAssistantImpl::showSettings() {
    openFrame<ZPSetupFrame>(
        setup_, [] { return new ZPSetupFrame; }, mainFrame_ ? mainFrame_->GetHWND() : nullptr, L"手游助手设置");
}

void ZPAssistantImpl::showPcInfo() {
    const HWND main = mainFrame_ ? mainFrame_->GetHWND() : nullptr;
    openFrame<ZPPCInfoFrame>(
        pcInfo_,
        [this, main] {
            // This inner callback can run long after the window was made, so it checks mainFrame_
            // again instead of relying on the handle captured above.
            return new ZPPCInfoFrame(main, ieVersion_, [this] {
                if (mainFrame_)
                    mainFrame_->launchPlayer();
            });
        },
        main, L"电脑信息");
}

// The handle can be captured by value because openFrame calls the factory before it returns.
void ZPAssistantImpl::showExitReminder() {
    const HWND main = mainFrame_ ? mainFrame_->GetHWND() : nullptr;
    openFrame<ZPExitFrame>(exit_, [main] { return new ZPExitFrame(main); }, main, L"退出提醒");
}
