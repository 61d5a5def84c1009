#include "assistant/ui/ZPMainFrame.h"

#include <shellapi.h>
#include <windowsx.h>

#include "assistant/base/Preferences.h"
#include "assistant/emulator/IPlayerCore.h"
#include "assistant/ui/rows/ZPMulGameItem.h"
#include "assistant/emulator/ZPApkManager.h"
#include "assistant/emulator/ZPPlayerModel.h"
#include "assistant/games/ZPGameModel.h"
#include "assistant/ui/rows/ZPGratefulGameItem.h"
#include "assistant/games/ZPRecommendFeed.h"
#include "assistant/services/DownloadedProgram.h"
#include "assistant/services/ZPPackageList.h"
#include "assistant/services/SystemTools.h"
#include "assistant/services/WebServices.h"
#include "assistant/services/ZPStatics.h"
#include "assistant/ui/controls/ZPButtonMenu.h"
#include "assistant/ui/controls/ZPControlContext.h"
#include "assistant/ui/controls/ZPLabelBtnControl.h"
#include "assistant/ui/ZPMenuWnd.h"
#include "assistant/ui/ZPMessageboxEx.h"
#include "assistant/ui/browser/CWebBrowser.h"
#ifdef ZP_PAGE_CALL_STANDIN
#include "assistant/ui/browser/PageCallStandIn.h"
#endif
#include "assistant/ui/msg/MessageBox.h"
#include "utility/log/logger.h"
#include "utility/system/usystem.h"
#include "utility/thread/Runable.h"
#include "windowkit/UIButton.h"
#include "windowkit/UIContainer.h"
#include "windowkit/UIEdit.h"
#include "windowkit/UIList.h"
#include "windowkit/UIProgress.h"

using namespace windowkit;
using utility::logger;

namespace {

const wchar_t kNotReady[] = L"请等待模拟器安装完成！";
const wchar_t kTip[] = L"提示";
const int kTitleHeight = 70;
const int kNarrowPanel = 220;
const int kWidePanel = 388;
const UINT kIconId = 107;

struct Tab {
    const wchar_t* name;
    const wchar_t* file;
};
const Tab kTabs[] = {
    {L"btnLocationGame", L"locationgame.png"},
    {L"btnWebGame", L"webgame.png"},
    {L"packageCenterBtn", L"packagecenter.png"},
};

std::wstring tabImage(const wchar_t* file, int state) {
    return std::wstring(L"file='") + file + L"' source='" + std::to_wstring(state * 180) + L",0," +
           std::to_wstring(state * 180 + 180) + L",70'";
}

// The gift code goes to the clipboard with the main window as its owner.
bool copyGiftCode(HWND owner, const std::wstring& text) {
    if (!OpenClipboard(owner)) {
        logger::doLog(logger::kError, L"open clipboard failed, error = %d", static_cast<int>(GetLastError()));
        return false;
    }
    return systemtools::copyToClipboard(text);
}

}  // namespace

ZPMainFrame::ZPMainFrame(ZPGameModel& games, ZPPlayerModel& player)
    : ZPMainFrame(games, player, ZPPackageList::instance(), ZPRecommendFeed::instance()) {}

ZPMainFrame::ZPMainFrame(ZPGameModel& games, ZPPlayerModel& player, ZPPackageList& packages, ZPRecommendFeed& feed)
    : games_(games),
      player_(player),
      gameList_(games, player),
      gameCenter_(games, player),
      packageCenter_(packages),
      feed_(feed),
      recommended_(games, player),
      mulGames_(games, player) {
    notice = [this](const std::wstring& text, const std::wstring& title, std::function<void()> onConfirm) {
        msg::showMessageBox(m_hWnd, text, title, msg::okButton(std::move(onConfirm)));
    };
    ask = [this](const std::wstring& text, const std::wstring& title, std::function<void()> onOk) {
        msg::showMessageBox(m_hWnd, text, title, msg::cancelButton(nullptr), msg::okButton(std::move(onOk)));
    };
}

ZPMainFrame::~ZPMainFrame() {
    if (m_hWnd)
        DestroyWindow(m_hWnd);
    games_.setDelegate(nullptr);
}

bool ZPMainFrame::create() {
    DWORD style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_MINIMIZEBOX;
    if (!utility::usystem::greaterVista())
        style |= WS_SYSMENU | WS_THICKFRAME;
    if (!Create(nullptr, L"澄枫手游助手", style, 0))
        return false;
    CenterWindow();
    SetIcon(kIconId);
    return true;
}

CControlUI* ZPMainFrame::control(const wchar_t* name) const {
    return const_cast<CPaintManagerUI&>(m_PaintManager).FindControl(name);
}

void ZPMainFrame::setVisible(const wchar_t* name, bool visible) {
    if (CControlUI* c = control(name))
        c->SetVisible(visible);
}

bool ZPMainFrame::playerReady() const {
    return player_.playerReady();
}

void ZPMainFrame::InitWindow() {
    ZPControlContext::setMainWindow(m_hWnd);
    // Tiles keep their name shown while a menu is open.
    ZPControlContext::setPopupMenuQuery([] { return ZPMenuWnd::current() != nullptr; });
    gameList_.owner = m_hWnd;
    gameList_.notice = [this](const std::wstring& text, const std::wstring& title, std::function<void()> ok) {
        notice(text, title, std::move(ok));
    };
    gameList_.onListEmpty = [this] { onListEmpty(); };
    gameList_.buildFromLibrary(static_cast<CContainerUI*>(control(L"gameListLayout")));
    if (gameList_.tileCount() == 0) {
        setVisible(L"gameListLayout", false);
        setPanelWidths(false);
        setVisible(L"noGamePage", true);
    }
    DragAcceptFiles(m_hWnd, TRUE);
    // Explorer runs unelevated: an elevated assistant must still take its drops.
    utility::usystem::allowDrops(m_hWnd, utility::usystem::isElevated());
    gameCenter_.setHost(this);
    gameCenter_.onPageLoaded = [this] { onPageLoaded(); };
    gameCenter_.onPageLoading = [this] { startLoading(); };
    gameList_.onGameSelected = [this](const std::wstring& package) {
        selectedPackage_ = package;
        selectedIndex_ = 0;
        mulGames_.refresh(package, false);
        showRightColumn(false);
    };
    games_.setDelegate(this);
    initRightColumn();
    player_.start(this);
}

void ZPMainFrame::OnFinalMessage(HWND hWnd) {
    playerDownloader_.stop();
    feed_.shutdown();
    loadingTimer_.killTimer();
    ZPControlContext::setMainWindow(nullptr);
    WindowImplBase::OnFinalMessage(hWnd);
    PostQuitMessage(0);
}

LRESULT ZPMainFrame::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    // Escape never closes the main window.
    if (uMsg == WM_KEYDOWN && wParam == VK_ESCAPE) {
        bHandled = true;
        return 0;
    }
    return WindowImplBase::MessageHandler(uMsg, wParam, lParam, bHandled);
}

LRESULT ZPMainFrame::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
    case WM_DROPFILES:
        onDropFiles(reinterpret_cast<HDROP>(wParam));
        return 0;
#ifdef ZP_PAGE_CALL_STANDIN
    case WM_COPYDATA:
        return pubfunc::pageCall(*reinterpret_cast<const COPYDATASTRUCT*>(lParam), &gameCenter_,
                                 ZPGameCenter::pageUrl());
#endif
    case WM_COMMAND:
        if (LOWORD(wParam) == kDeleteSelectedCommand) {
            if (games_.find(selectedPackage_, selectedIndex_))
                confirmDelete();
            return 0;
        }
        break;
    case kShowPlayerPanel:
        if (!playerReady())
            setVisible(L"downloadPlayerLayout", true);
        break;
    case ZPControlContext::kMenuButtonRightDown: {
        // The control may have gone with its tile since the message was posted.
        auto* button = reinterpret_cast<CControlUI*>(wParam);
        if (ZPGameItemContainer* tile = gameList_.tileOwning(button)) {
            selectGame(tile->package(), tile->vmIndex());
            openGameMenu(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        }
        break;
    }
    case ZPControlContext::kLabelButtonRightDown: {
        auto* label = reinterpret_cast<CControlUI*>(wParam);
        if (ZPGameItemContainer* tile = gameList_.tileOwning(label)) {
            selectGame(tile->package(), 0);
            openGameMenu(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            if (tile->label()->nameLabel())
                tile->label()->nameLabel()->SetVisible(true);
            if (tile->label()->startButton())
                tile->label()->startButton()->SetVisible(false);
        }
        break;
    }
    case ZPControlContext::kTabButtonDown:
        if (wParam <= PagePackageCenter)
            selectPage(static_cast<int>(wParam));
        break;
    default:
        break;
    }
    return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

void ZPMainFrame::Notify(TNotifyUI& msg) {
    const std::wstring name = msg.pSender ? msg.pSender->GetName() : std::wstring();
    if (msg.sType == L"click") {
        if (name == L"btnSelected") {
            if (!playerReady())
                showPlayerNotReady();
            else
                gameList_.onTileClick(static_cast<ZPButtonMenu*>(msg.pSender)->package());
        } else if (name == L"downloadBtn") {
            gameList_.onDownloadButtonClick(static_cast<ZPButtonMenu*>(msg.pSender)->package());
        } else if (name == L"addGameItemBtn" || name == L"toWebGameBtn") {
            selectPage(PageGameCenter);
            gameCenter_.refresh(std::wstring());
        } else if (name == L"localApkBtn" || name == L"localApkBtn2") {
            addLocalApk();
        } else if (name == L"jumptoWebBtn") {
            utility::usystem::openUrl(webservices::pageServer() + L"/");
        } else if (name == L"searchtipLabel") {
            setVisible(L"searchtipLabel", false);
            if (CControlUI* edit = control(L"editSearch"))
                edit->SetFocus();
        } else if (name == L"btnSearch") {
            search();
        } else if (name == L"closebtn") {
            closeByRule();
            return;
        } else if (name == L"addQQGroupBtn") {
            utility::usystem::openUrl(webservices::pageServer() + L"/kthelper/feedback.html");
        } else if (name == L"GratefulGameBtn") {
            showRightColumn(true);
        } else if (name == L"multiPlayerBtn") {
            showRightColumn(false);
        } else if (name == L"gameStartBtn") {
            startFromLabel(msg.pSender);
        } else if (name == L"listBgButton") {
            gameList_.clearSelection();
        } else if (name == L"btnLocationGame" || name == L"btnWebGame" || name == L"packageCenterBtn") {
            selectPage(name == L"btnLocationGame" ? PageLocalGames
                                                  : name == L"btnWebGame" ? PageGameCenter : PagePackageCenter);
        } else if (notifyRightColumn(msg, name)) {
            return;
        } else if (name == L"launchPlayerBtn") {
            launchPlayer();
        } else if (name == L"titlemenubtn") {
            if (showMainMenu) {
                const RECT& rc = msg.pSender->GetPos();
                POINT corner{rc.left, rc.bottom};
                ClientToScreen(m_hWnd, &corner);
                showMainMenu(corner.x, corner.y);
            }
        }
    } else if (msg.sType == L"killfocus" && name == L"mulNameEdit") {
        if (ZPMulGameItem* row = mulGames_.rowOwning(msg.pSender))
            mulGames_.onEditDone(row);
    } else if (msg.sType == L"itemselect" && name == L"listGratefulGame") {
        auto* list = static_cast<CListUI*>(msg.pSender);
        if (ZPGratefulGameItem* row = recommended_.row(list->GetCurSel())) {
            recommended_.onSelect(row);
            list->SelectItem(-1);
        }
    } else if (name == L"editSearch") {
        if (msg.sType == L"killfocus" && msg.pSender->GetText().empty())
            setVisible(L"searchtipLabel", true);
        else if (msg.sType == L"setfocus")
            setVisible(L"searchtipLabel", false);
        else if (msg.sType == L"return")
            search();
    }
    WindowImplBase::Notify(msg);
}

// The package center's page, the recommended games and the copies of the
// selected game: set up once the window's controls exist.
void ZPMainFrame::initRightColumn() {
    packageCenter_.setHost(this);
    packageCenter_.onPageLoaded = [this] { onPageLoaded(); };
    packageCenter_.onPageLoading = [this] { startLoading(); };

    recommended_.bind(static_cast<CListUI*>(control(L"listGratefulGame")));
    recommended_.download = [this](const std::wstring& package, const std::wstring& gamename, const std::wstring& url,
                                   const std::wstring& iconUrl, const std::wstring& gameid) {
        addWebGame(package, gamename, url, iconUrl, gameid);
    };
    recommended_.resume = [this](const std::wstring& package) { gameList_.onDownloadButtonClick(package); };
    recommended_.showGameInfo = [this](const std::wstring& package) {
        selectPage(PageGameCenter);
        gameCenter_.getGameInfo(package);
    };
    recommended_.notReady = [this] { showPlayerNotReady(); };
    mulGames_.bind(static_cast<CListUI*>(control(L"listMulPlayer")), control(L"addMulPlayerLoadingControl"),
                   control(L"addMulGameBtn"));
    mulGames_.notReady = [this] { showPlayerNotReady(); };
    mulGames_.ask = [this](const std::wstring& text, const std::wstring& title, std::function<void()> ok) {
        ask(text, title, std::move(ok));
    };
    mulGames_.showList = [this] { showRightColumn(false); };
    feed_.onListReady = [this] { recommended_.fill(feed_.games()); };
    feed_.onSearchTip = [this](const std::wstring& text) { onSearchTip(text); };
    feed_.startFeed();
}

// The buttons of the recommended rows and of the multi-instance rows; true
// when msg was one of them.
bool ZPMainFrame::notifyRightColumn(TNotifyUI& msg, const std::wstring& name) {
    if (name == L"installGameBtn" || name == L"itembgBtn") {
        if (ZPGratefulGameItem* row = recommended_.rowOwning(msg.pSender)) {
            if (name == L"installGameBtn")
                recommended_.onInstall(row);
            else
                recommended_.onSelect(row);
        }
        return true;
    }
    if (name == L"addMulGameBtn") {
        if (!gameList_.selectedTile())
            notice(L"请先选择游戏再添加", kTip, nullptr);
        else if (!playerReady())
            showPlayerNotReady();
        else
            addInstance();
        return true;
    }
    ZPMulGameItem* row = mulGames_.rowOwning(msg.pSender);
    if (!row)
        return false;
    if (name == L"mulstartGameBtn") {
        mulGames_.onStart(row);
    } else if (name == L"mulEditBtn") {
        mulGames_.onEdit(row);
    } else if (name == L"mulDelBtn") {
        selectGame(row->package(), row->index());
        mulGames_.onDelete(row);
    }
    return true;
}

void ZPMainFrame::selectStartPage(bool localGames) {
    selectPage(localGames ? PageLocalGames : PageGameCenter);
}

void ZPMainFrame::selectPage(int page) {
    stopLoading();
    for (ZPWebPage* web : {static_cast<ZPWebPage*>(&gameCenter_), static_cast<ZPWebPage*>(&packageCenter_)}) {
        if (web->browser() && web->browser()->hostWindow())
            ShowWindow(web->browser()->hostWindow(), SW_HIDE);
    }
    if (page == PageGameCenter)
        ensurePage(gameCenter_);
    else if (page == PagePackageCenter)
        ensurePage(packageCenter_);

    for (int i = 0; i < 3; ++i) {
        auto* tab = static_cast<CButtonUI*>(control(kTabs[i].name));
        if (!tab)
            continue;
        // The selected tab keeps its pressed look.
        tab->SetNormalImage(tabImage(kTabs[i].file, i == page ? 2 : 0));
        tab->SetHotImage(tabImage(kTabs[i].file, i == page ? 2 : 1));
        tab->SetPushedImage(tabImage(kTabs[i].file, 2));
    }
    for (int line = 1; line <= 4; ++line) {
        const std::wstring lineName = L"vLine" + std::to_wstring(line);
        setVisible(lineName.c_str(), line == page + 1 || line == page + 2);
    }
    setVisible(L"localtionGamePage", page == PageLocalGames);
    if (page == PageLocalGames)
        setVisible(L"loadingLayout", false);
    if (page == PageGameCenter && currentPage_ == PageGameCenter)
        gameCenter_.refresh(std::wstring());
    else if (page == PagePackageCenter && currentPage_ == PagePackageCenter)
        packageCenter_.refresh(std::wstring());
    currentPage_ = page;
}

void ZPMainFrame::ensurePage(ZPWebPage& page) {
    if (!page.browser()) {
        RECT rc{};
        GetClientRect(m_hWnd, &rc);
        rc.top = kTitleHeight;
        rc.bottom -= 4;
        page.createPage(&m_PaintManager, rc);
    }
    if (!page.loaded() || !page.browser()) {
        startLoading();
        return;
    }
    logger::doLog(logger::kPerf, L"show browser");
    ShowWindow(page.browser()->hostWindow(), SW_SHOW);
    page.browser()->activate();
}

ZPWebPage* ZPMainFrame::pageHolding(HWND window) {
    for (ZPWebPage* page : {static_cast<ZPWebPage*>(&gameCenter_), static_cast<ZPWebPage*>(&packageCenter_)}) {
        const HWND host = page->browser() ? page->browser()->hostWindow() : nullptr;
        if (host && window && (window == host || IsChild(host, window)))
            return page;
    }
    return nullptr;
}

bool ZPMainFrame::translateAccelerator(MSG* msg) {
    ZPWebPage* page = pageHolding(msg->hwnd);
    return page && page->browser()->translateAccelerator(msg);
}

ZPWebPage* ZPMainFrame::currentWebPage() {
    if (currentPage_ == PageGameCenter)
        return &gameCenter_;
    if (currentPage_ == PagePackageCenter)
        return &packageCenter_;
    return nullptr;
}

void ZPMainFrame::startLoading() {
    setVisible(L"loadingLayout", true);
    loadingTimer_.setTimer(kLoadingFrameMs, newRunable(this, &ZPMainFrame::nextLoadingFrame));
    nextLoadingFrame();
}

void ZPMainFrame::stopLoading() {
    setVisible(L"loadingLayout", false);
    loadingTimer_.killTimer();
}

void ZPMainFrame::nextLoadingFrame() {
    loadingFrame_ = loadingFrame_ % 9 + 1;
    if (CControlUI* image = control(L"loadingImageControl"))
        image->SetBkImage(L"loadingicon/ad_loading0" + std::to_wstring(loadingFrame_) + L".png");
}

// Either page reports here; only the current one is shown.
void ZPMainFrame::onPageLoaded() {
    ZPWebPage* page = currentWebPage();
    if (!page || !page->loaded())
        return;
    stopLoading();
    if (page->browser()) {
        logger::doLog(logger::kPerf, L"show browser");
        ShowWindow(page->browser()->hostWindow(), SW_SHOW);
        page->browser()->activate();
    }
}

void ZPMainFrame::setPanelWidths(bool showLocalApkButton) {
    setVisible(L"localApkBtn2", showLocalApkButton);
    updatePanelWidths();
}

// The emulator panel's bar and percentage take the room the tiles leave.
void ZPMainFrame::updatePanelWidths() {
    const int width = gameList_.tileCount() == 0 ? kWidePanel : kNarrowPanel;
    for (const wchar_t* name : {L"downloadPlayerProcess", L"downloadProcessLabel"}) {
        if (CControlUI* c = control(name)) {
            c->SetFixedWidth(width);
            c->NeedUpdate();
        }
    }
}

void ZPMainFrame::showListInsteadOfEmptyPage() {
    CControlUI* empty = control(L"noGamePage");
    if (!empty || !empty->IsVisible())
        return;
    empty->SetVisible(false);
    setVisible(L"gameListLayout", true);
    if (gameList_.list())
        gameList_.list()->SetVisible(true);
    setPanelWidths(true);
}

void ZPMainFrame::onListEmpty() {
    setVisible(L"noGamePage", true);
    setVisible(L"gameListLayout", false);
    setPanelWidths(false);
}

void ZPMainFrame::addWebGame(const std::wstring& package, const std::wstring& gamename, const std::wstring& url,
                             const std::wstring& iconUrl, const std::wstring& gameid) {
    selectPage(PageLocalGames);
    if (!gameList_.addDownloadTile(package, gamename, url, iconUrl, gameid))
        return;
    showListInsteadOfEmptyPage();
    ZPStatics::instance().reportDownload(gameid);
}

void ZPMainFrame::addLocalApk() {
    std::wstring path;
    if (utility::usystem::openFileDialog(path, m_hWnd, L"APK文件(*.apk;*.xapk;*.apks;*.apkm)\0*.apk;*.xapk;*.apks;*.apkm\0\0") < 0 || path.empty())
        return;
    if (!playerReady()) {
        showPlayerNotReady();
        return;
    }
    addApkFile(path);
}

void ZPMainFrame::addApkFile(const std::wstring& path) {
    auto* manager = new ZPApkManager;
    const bool started = manager->parseApk(
        path, [this, path](const std::wstring& package, const std::wstring& label, const std::wstring&,
                           const std::wstring& activity) { onApkParsed(path, package, label, activity); });
    if (!started) {
        delete manager;
        onApkParsed(path, std::wstring(), std::wstring(), std::wstring());
    }
}

void ZPMainFrame::onApkParsed(const std::wstring& path, const std::wstring& package, const std::wstring& label,
                              const std::wstring& activity) {
    if (package.empty()) {
        notice(L"apk文件解析错误！", kTip, nullptr);
        return;
    }
    addLocalGame(package, label, path, activity);
}

void ZPMainFrame::addLocalGame(const std::wstring& package, const std::wstring& label, const std::wstring& path,
                               const std::wstring& activity) {
    selectPage(PageLocalGames);
    if (gameList_.addLocalApkTile(package, label, path, activity))
        showListInsteadOfEmptyPage();
}

void ZPMainFrame::onDropFiles(HDROP drop) {
    std::vector<std::wstring> apks;
    std::vector<std::wstring> others;
    utility::usystem::queryDragFiles(apks, others, drop);
    DragFinish(drop);
    if (apks.empty()) {
        notice(L"请拖入扩展名为apk的文件", kTip, nullptr);
        return;
    }
    addApkFile(apks.front());
}

void ZPMainFrame::showPackageCenter(const std::wstring& a1, const std::wstring& a2, const std::wstring& a3) {
    selectPage(PagePackageCenter);
    packageCenter_.jumpToPackageCenter(a1, a2, a3);
}

void ZPMainFrame::showGameCenter(const std::wstring& a1, const std::wstring& a2, const std::wstring& a3) {
    selectPage(PageGameCenter);
    gameCenter_.jumpToGameCenter(a1, a2, a3);
}

void ZPMainFrame::showMessage(const std::wstring& type, const std::wstring& text1, const std::wstring& text2) {
    if (type == L"0") {
        // One gift code at a time: a new one takes the place of the box still open.
        if (giftBox_)
            DestroyWindow(giftBox_->GetHWND());
        giftBox_ = ZPMessageboxEx::open(m_hWnd, text1, text2, &copyGiftCode, [this] { giftBox_ = nullptr; });
    } else if (type == L"1")
        notice(text1, kTip, nullptr);
}

void ZPMainFrame::showPlayerNotReady() {
    notice(kNotReady, kTip, nullptr);
}

void ZPMainFrame::onPlayerChecked(int state) {
    setVisible(L"downloadPlayerLayout", state != 1);
    updatePanelWidths();
    if (state == 1 && !startApk_.empty()) {
        const std::wstring apk = startApk_;
        startApk_.clear();  // handled once
        addApkFile(apk);
    } else if (state == 2) {
        showPlayerError();
    }
}

void ZPMainFrame::onPlayerUrl(const std::wstring& url) {
    if (url.empty()) {
        showPlayerError();
        return;
    }
    const std::wstring target = downloadedprogram::folder() + L"zpplayer_install.exe";
    // The downloader reports on its worker; the panel is changed here only.
    playerDownloader_.progress = [this](int received, int total) {
        task_.post([this, received, total] { showPlayerProgress(received, total); });
    };
    playerDownloader_.failed = [this] { task_.post([this] { showPlayerError(); }); };
    playerDownloader_.finished = [this, target] {
        // Checked as soon as it is whole, so that the user learns that the
        // download could not be trusted rather than that an install failed;
        // the install checks it again while it holds the file.
        if (!downloadedprogram::check(target)) {
            task_.post([this] { showPlayerError(true); });
            return;
        }
        task_.post([this, target] {
            if (CControlUI* tip = control(L"downloadPlyerTipLabel"))
                tip->SetText(L"正在安装模拟器，请稍候...");
            setVisible(L"downloadPlayerProcess", false);
            setVisible(L"downloadProcessLabel", false);
            player_.installPlayer(target);
        });
    };
    playerDownloader_.download2file(url, target);
}

void ZPMainFrame::showPlayerProgress(int received, int total) {
    // A server that announces no size leaves the bar where it is.
    const int percent = total > 0 ? static_cast<int>(static_cast<double>(received) / total * 100.0) : 0;
    if (auto* bar = static_cast<CProgressUI*>(control(L"downloadPlayerProcess")))
        bar->SetValue(percent);
    if (CControlUI* label = control(L"downloadProcessLabel"))
        label->SetText(std::to_wstring(percent) + L"%");
    if (CControlUI* tip = control(L"downloadPlyerTipLabel"))
        tip->SetText(L"运行游戏需要模拟器支持，正在下载模拟器(" + std::to_wstring(received / 1048576) + L"M/" +
                     std::to_wstring(total / 1048576) + L"M)");
}

void ZPMainFrame::showPlayerError(bool refused) {
    setVisible(L"downloadPlayerLayout", false);
    setVisible(L"downloadPlayerErrorLayout", true);
    setVisible(L"errorTipLabel_download", false);
    setVisible(L"errorTipLabel_install", !refused);
    setVisible(L"errorTipLabel_verify", refused);
}

void ZPMainFrame::onApkInstalled(const std::wstring& package, bool success) {
    gameList_.onInstallResult(package, success);
}

void ZPMainFrame::onPlayerAdded(int index) {
    logger::doLog(logger::kPerf, L"player added index = %d", index);
    ZPGameItemContainer* tile = gameList_.selectedTile();
    mulGames_.onPlayerAdded(tile ? tile->package() : std::wstring());
}

void ZPMainFrame::onGameChanged(const std::wstring& package) {
    recommended_.refreshRow(package);
}

void ZPMainFrame::onSearchTip(const std::wstring& text) {
    searchTip_ = text;
    if (CControlUI* tip = control(L"searchtipLabel"))
        tip->SetText(text);
}

void ZPMainFrame::search() {
    ensurePage(gameCenter_);
    selectPage(PageGameCenter);
    CControlUI* edit = control(L"editSearch");
    std::wstring text = edit ? edit->GetText() : std::wstring();
    if (text.empty())
        text = searchTip_;
    gameCenter_.searchGame(text);
}

void ZPMainFrame::showRightColumn(bool recommendations) {
    setVisible(L"listGratefulGame", recommendations);
    bool instances = false;
    if (auto* list = static_cast<CContainerUI*>(control(L"listMulPlayer")))
        instances = list->GetCount() > 0;
    setVisible(L"listMulPlayerLayout", !recommendations && instances);
    setVisible(L"noPlayerControl", !recommendations && !instances);
    setVisible(L"GratefulGameLine", recommendations);
    setVisible(L"multiPlayerLine", !recommendations);
    if (auto* b = static_cast<CButtonUI*>(control(L"GratefulGameBtn")))
        b->SetTextColor(recommendations ? 0xFF19C0A2 : 0xFFA2A6AE);
    if (auto* b = static_cast<CButtonUI*>(control(L"multiPlayerBtn")))
        b->SetTextColor(recommendations ? 0xFFA2A6AE : 0xFF19C0A2);
}

void ZPMainFrame::startFromLabel(CControlUI* startButton) {
    auto* label = reinterpret_cast<ZPLabelBtnControl*>(startButton->GetTag());
    if (!label)
        return;
    const std::wstring package = label->package();
    const GameRecord* record = games_.find(package, 0);
    if (!record)
        return;
    if (!record->downloaded) {
        gameList_.startPreRegistered(package);
        return;
    }
    if (!playerReady()) {
        showPlayerNotReady();
        return;
    }
    player_.runApp(0, package, record->activity);
}

void ZPMainFrame::selectGame(const std::wstring& package, int index) {
    selectedPackage_ = package;
    selectedIndex_ = index;
}

void ZPMainFrame::launchPlayer() {
    if (!playerReady())
        showPlayerNotReady();
    else if (player_.driver())
        player_.driver()->startPlayer(0);
}

std::vector<std::wstring> ZPMainFrame::menuItems() const {
    const GameRecord* record = games_.find(selectedPackage_, selectedIndex_);
    if (record && record->status == GameReady)
        return {L"MENU_APP", L"MENU_DEL", L"MENU_ADD", L"", L"MENU_SHORTCUT"};
    return {L"MENU_DEL"};
}

void ZPMainFrame::openGameMenu(POINT clientPoint) {
    ClientToScreen(m_hWnd, &clientPoint);
    for (const std::wstring& item : menuItems()) {
        if (item.empty()) {
            addMenuSeparator();
            continue;
        }
        const wchar_t* text = item == L"MENU_APP"        ? L"启动"
                              : item == L"MENU_DEL"      ? L"删除"
                              : item == L"MENU_ADD"      ? L"多开"
                                                         : L"创建快捷方式";
        addMenuItem(m_hWnd, item, text);
    }
    showMenu(3, [this](const std::wstring& name) { onMenuItem(name); }, clientPoint.x, clientPoint.y);
}

void ZPMainFrame::onMenuItem(const std::wstring& name) {
    if (name == L"MENU_DEL") {
        confirmDelete();
    } else if (name == L"MENU_APP") {
        if (!playerReady()) {
            showPlayerNotReady();
            return;
        }
        if (const GameRecord* record = games_.find(selectedPackage_, selectedIndex_))
            player_.runApp(record->vmIndex, record->package, record->activity);
    } else if (name == L"MENU_ADD") {
        if (!playerReady()) {
            showPlayerNotReady();
            return;
        }
        addInstance();
    } else if (name == L"MENU_SHORTCUT") {
        const GameRecord* record = games_.find(selectedPackage_, selectedIndex_);
        if (record && !record->package.empty())
            systemtools::createGameShortcut(record->gamename, record->package);
    }
}

void ZPMainFrame::confirmDelete() {
    const GameRecord* record = games_.find(selectedPackage_, selectedIndex_);
    const std::wstring text =
        record ? L"确定要删除游戏【" + record->gamename + L"】吗？" : std::wstring(L"确定要删除游戏吗？");
    const std::wstring package = selectedPackage_;
    const int index = selectedIndex_;
    ask(text, L"操作提示", [this, package, index] {
        selectGame(package, index);
        deleteSelectedGame();
    });
}

void ZPMainFrame::deleteSelectedGame() {
    SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    IPlayerCore* driver = player_.driver();
    if (selectedIndex_ == 0) {
        gameList_.removeTile(selectedPackage_);
        const int status = games_.delGame(selectedPackage_, true);
        if ((status == GameNone || status == GameReady || status == GameInstalling) && playerReady() && driver)
            driver->uninstallApp(selectedIndex_, selectedPackage_);
        if (gameList_.tileCount() == 0)
            onListEmpty();
        // The deleted game's copies went with it.
        ZPGameItemContainer* tile = gameList_.selectedTile();
        mulGames_.refresh(tile ? tile->package() : std::wstring(), false);
        showRightColumn(false);
    } else {
        mulGames_.deleteCopy(selectedPackage_, selectedIndex_);
    }
    SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
}

void ZPMainFrame::addInstance() {
    ZPGameItemContainer* tile = gameList_.selectedTile();
    mulGames_.addCopy(tile ? tile->package() : selectedPackage_);
}

void ZPMainFrame::closeByRule() {
    const int mode = preferences::exitMode();
    if (mode == preferences::ExitAsk) {
        if (showExitWindow)
            showExitWindow();
    } else if (mode == preferences::ExitProgram) {
        Close(IDOK);
    } else {
        ::ShowWindow(m_hWnd, SW_HIDE);
    }
}
