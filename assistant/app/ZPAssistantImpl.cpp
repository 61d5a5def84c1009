#include "assistant/app/ZPAssistantImpl.h"

#include "assistant/app/BrowserEmulation.h"
#include "assistant/app/CrashReporter.h"
#include "assistant/app/Elevation.h"
#include "assistant/emulator/IconCache.h"
#include "assistant/emulator/ZPPlayerModel.h"
#include "assistant/games/ZPGameModel.h"
#include "assistant/games/ZPRecommendFeed.h"
#include "assistant/services/ZPPackageList.h"
#include "assistant/services/ZPStatics.h"
#include "assistant/ui/ZPMainFrame.h"
#include "assistant/ui/browser/CWebBrowser.h"
#include "utility/log/logger.h"
#include "utility/system/ufile.h"
#include "utility/system/usystem.h"
#include "utility/thread/global.h"

using utility::logger;

const wchar_t ZPAssistantImpl::kIPCName[] = L"{2266E930-7040-4A6B-B7C8-E44663785B9C}";

ZPAssistantImpl* ZPAssistantImpl::instance_ = nullptr;

ZPAssistantImpl::ZPAssistantImpl() = default;

ZPAssistantImpl::~ZPAssistantImpl() = default;

ZPAssistantImpl* ZPAssistantImpl::instance() {
    if (!instance_)
        instance_ = new ZPAssistantImpl;
    return instance_;
}

void ZPAssistantImpl::destroy() {
    delete instance_;
    instance_ = nullptr;
}

bool ZPAssistantImpl::init(const std::wstring& cmdLine) {
    utility::global::init();
    utility::global::initLogFile(utility::ufile::appdataDir() + L"\\Morlex2\\log\\zpassistant.log");

    logger::doLog(logger::kPerf, L"--");
    logger::doLog(logger::kPerf, L"*****************************zpassistant start****************************");
    logger::doLog(logger::kPerf, L"init crash report");
    crashreporter::load();

    logger::doLog(logger::kPerf, L"static start");
    ZPStatics::instance().start();

    logger::doLog(logger::kPerf, L"cmd line is %s", cmdLine.c_str());
    cmdLine_.parse(cmdLine);

    logger::doLog(logger::kPerf, L"init models");
    IconCache::instance().init();
    logger::doLog(logger::kPerf, L"load data");
    ZPGameModel::instance().load();
    ZPPackageList::instance().load();

    ieVersion_ = browseremulation::registerIENewVersion();

    logger::doLog(logger::kPerf, L"create main");
    showMainFrame(false);

    if (elevation::needsRelaunch(cmdLine_.admin)) {
        // The elevated copy is the running instance now; this one's game
        // list may be stale.
        saveGameListAtExit_ = false;
        elevation::relaunch(cmdLine);
        return false;
    }
    if (popupExistPwnd()) {
        logger::doLog(logger::kPerf, L"already exit");
        return false;
    }

    logger::doLog(logger::kPerf, L"show main");
    showMainFrame(true);
    if (mainFrame_)
        mainFrame_->selectStartPage(!cmdLine_.apk.empty() || (cmdLine_.fromInstall && cmdLine_.gamePage));

    logger::doLog(logger::kPerf, L"init ipc");
    initIPC();

    logger::doLog(logger::kPerf, L"init tray icon");
    return true;
}

void ZPAssistantImpl::uninit() {
    mutex_.reset();
    ZPStatics::instance().stop();
    // A duplicate instance and one that restarted itself hold a list that the
    // running instance may have changed since: only the running one saves.
    if (saveGameListAtExit_)
        ZPGameModel::instance().save();
    // Its tiles end their downloads before the emulator work stops.
    mainFrame_.reset();
    ZPRecommendFeed::instance().shutdown();
    ZPPlayerModel::instance().stop();
    IconCache::instance().clear();
    logger::doLog(logger::kPerf, L"******************* assistant end *************");
}

void ZPAssistantImpl::showMainFrame(bool show) {
    if (!mainFrame_) {
        auto frame = std::make_unique<ZPMainFrame>(ZPGameModel::instance(), ZPPlayerModel::instance());
        frame->setStartApk(cmdLine_.apk);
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

void ZPAssistantImpl::offerToBrowsers(MSG* msg) {
    if (mainFrame_ && mainFrame_->gameCenter().browser())
        mainFrame_->gameCenter().browser()->translateAccelerator(msg);
}

bool ZPAssistantImpl::popupExistPwnd() {
    mutex_.reset(utility::usystem::createMutex(kIPCName, false, true));
    if (mutex_) {
        logger::doLog(logger::kPerf, L"CCmdLine::popupExistPwnd not exist");
        return false;
    }
    saveGameListAtExit_ = false;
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
    if (msg == kShowMainMessage)
        showMainFrame(true);
    return 0;
}
