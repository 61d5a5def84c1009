/*
 * Runs the main window as a switchboard: its parts hold the tiles, pages, panels and menus, and
 * the frame wires them together with callbacks and forwards events to them. Window messages enter
 * through HandleMessage, control notifications through Notify and its route table, and the models
 * call back through the delegate methods. InitWindow does the wiring and starts the emulator model
 * last; OnFinalMessage stops the parts and ends the message loop. The tile list and the empty page
 * replace each other as games come and go, and actions that run a game first ask whether the
 * emulator is ready.
 */
#include "assistant/ui/ZPMainFrame.h"

#include <shellapi.h>
#include <windowsx.h>

#include "assistant/base/Preferences.h"
#include "assistant/emulator/IPlayerCore.h"
#include "assistant/emulator/ZPPlayerModel.h"
#include "assistant/games/ZPGameModel.h"
#include "assistant/games/ZPRecommendFeed.h"
#include "assistant/services/SystemTools.h"
#include "assistant/services/WebServices.h"
#include "assistant/services/ZPPackageList.h"
#include "assistant/services/ZPStatics.h"
#include "assistant/ui/ZPMenuWnd.h"
#include "assistant/ui/ZPMessageboxEx.h"
#include "assistant/ui/browser/CWebBrowser.h"
#include "assistant/ui/controls/ZPButtonMenu.h"
#include "assistant/ui/controls/ZPControlContext.h"
#include "assistant/ui/controls/ZPLabelBtnControl.h"
#ifdef ZP_PAGE_CALL_STANDIN
#include "assistant/ui/browser/PageCallStandIn.h"
#endif
#include "assistant/ui/msg/MessageBox.h"
#include "utility/log/logger.h"
#include "utility/system/usystem.h"
#include "windowkit/UIContainer.h"

using namespace windowkit;
using utility::logger;

namespace {

const UINT kIconId = 107;

// The gift code goes to the clipboard with the main window as its owner.
bool copyGiftCode(HWND owner, const std::wstring& text) {
    // Opening fails while another window holds the clipboard. The error is logged and false tells
    // the box that nothing was copied.
    if (!OpenClipboard(owner)) {
        logger::doLog(logger::kError, L"open clipboard failed, error = %d", static_cast<int>(GetLastError()));
        return false;
    }
    return systemtools::copyToClipboard(text);
}

}  // namespace

// Delegates to the constructor below with the process-wide package list and recommendations feed.
ZPMainFrame::ZPMainFrame(ZPGameModel& games, ZPPlayerModel& player)
    : ZPMainFrame(games, player, ZPPackageList::instance(), ZPRecommendFeed::instance()) {}

// Members are built in the order the header declares them, not the order written here. pages_
// therefore receives gameCenter_ and packageCenter_, and playerPanel_ receives gameList_, before
// those objects are constructed: the receiving constructors may keep the reference but must not
// use it. The same goes for notice and ask, which exist by then but stay empty until the body
// below fills them.
ZPMainFrame::ZPMainFrame(ZPGameModel& games, ZPPlayerModel& player, ZPPackageList& packages, ZPRecommendFeed& feed)
    : games_(games),
      context_(m_PaintManager, player, notice),
      pages_(context_, gameCenter_, packageCenter_),
      playerPanel_(context_, gameList_),
      gameList_(games, player),
      gameCenter_(games, player),
      packageCenter_(packages),
      rightColumn_(context_, games, feed, gameList_, ask),
      apks_(context_),
      menu_(context_, games, gameList_, rightColumn_, ask) {
    // m_hWnd is read when a box opens, not here, where no window exists yet.
    notice = [this](const std::wstring& text, const std::wstring& title, std::function<void()> onConfirm) {
        msg::showMessageBox(m_hWnd, text, title, msg::okButton(std::move(onConfirm)));
    };
    // Cancel carries no action, so onOk runs solely for the confirming button.
    ask = [this](const std::wstring& text, const std::wstring& title, std::function<void()> onOk) {
        msg::showMessageBox(m_hWnd, text, title, msg::cancelButton(nullptr), msg::okButton(std::move(onOk)));
    };
}

// The window is destroyed here, while the members are still alive, because DestroyWindow sends
// messages that the handlers above them still answer. The game model outlives the frame, so its
// delegate is cleared to keep it from calling into a dead object.
ZPMainFrame::~ZPMainFrame() {
    if (m_hWnd)
        DestroyWindow(m_hWnd);
    games_.setDelegate(nullptr);
}

bool ZPMainFrame::create() {
    // WS_VISIBLE is left out, so the window is created hidden and somebody else has to show it.
    DWORD style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_MINIMIZEBOX;
    if (!utility::usystem::greaterVista())
        style |= WS_SYSMENU | WS_THICKFRAME;
    if (!Create(nullptr, L"澄枫手游助手", style, 0))
        return false;
    CenterWindow();
    SetIcon(kIconId);
    return true;
}

// The order matters: callbacks are set before the part that may call them is filled or started.
// The tile list gets its owner and callbacks before it is built from the library, the pages get
// their hosts before they are initialised, and the emulator model starts when everything it
// reports to is in place.
void ZPMainFrame::InitWindow() {
    ZPControlContext::setMainWindow(m_hWnd);
    // Tiles keep their name shown while a menu is open.
    ZPControlContext::setPopupMenuQuery([] { return ZPMenuWnd::current() != nullptr; });
    gameList_.owner = m_hWnd;
    // Goes through the frame's notice at the time of the call, so a notice replaced later also
    // reaches the tile list.
    gameList_.notice = [this](const std::wstring& text, const std::wstring& title, std::function<void()> ok) {
        notice(text, title, std::move(ok));
    };
    gameList_.onListEmpty = [this] { onListEmpty(); };
    gameList_.buildFromLibrary(static_cast<CContainerUI*>(context_.control(L"gameListLayout")));
    // With an empty library the window starts on the empty page, in the same state that
    // onListEmpty produces later.
    if (gameList_.tileCount() == 0) {
        context_.setVisible(L"gameListLayout", false);
        setPanelWidths(false);
        context_.setVisible(L"noGamePage", true);
    }
    DragAcceptFiles(m_hWnd, TRUE);
    // Explorer runs unelevated: an elevated assistant must still take its drops.
    utility::usystem::allowDrops(m_hWnd, utility::usystem::isElevated());
    gameCenter_.setHost(this);
    packageCenter_.setHost(this);
    pages_.init();
    // A tile stands for copy 0 of its game. Selecting it points the game menu at that copy and
    // lists the game's copies in the right column, where onCopySelected can move the menu on to
    // another index.
    gameList_.onGameSelected = [this](const std::wstring& package) {
        menu_.select(package, 0);
        rightColumn_.showCopiesOf(package);
    };
    games_.setDelegate(this);
    apks_.addGame = [this](const std::wstring& package, const std::wstring& label, const std::wstring& path,
                           const std::wstring& activity) { addLocalGame(package, label, path, activity); };
    menu_.onListEmpty = [this] { onListEmpty(); };
    initRightColumn();
    // Must stay last: the model's answers arrive in onPlayerChecked and its sibling methods, which
    // use the panel, the tiles and the right column.
    context_.player().start(this);
}

// The recommended games' actions reach the tiles and the game center.
void ZPMainFrame::initRightColumn() {
    // The callbacks are set before rightColumn_.init() at the end. Downloading takes the same path
    // as a request from the game center, and resuming acts like a click on the tile's own download
    // button, so both lists share one download state.
    ZPRecommendList& recommended = rightColumn_.recommended();
    recommended.download = [this](const std::wstring& package, const std::wstring& gamename, const std::wstring& url,
                                  const std::wstring& iconUrl, const std::wstring& gameid) {
        addWebGame(package, gamename, url, iconUrl, gameid);
    };
    recommended.resume = [this](const std::wstring& package) { gameList_.onDownloadButtonClick(package); };
    recommended.showGameInfo = [this](const std::wstring& package) {
        selectPage(PageGameCenter);
        gameCenter_.getGameInfo(package);
    };
    rightColumn_.onCopySelected = [this](const std::wstring& package, int index) { menu_.select(package, index); };
    rightColumn_.onSearchTip = [this](const std::wstring& text) { onSearchTip(text); };
    rightColumn_.init();
}

// The parts stop first, while the frame is still whole, then the main window is withdrawn from
// ZPControlContext and the base finishes. PostQuitMessage makes the end of this window the end of
// the thread's message loop.
void ZPMainFrame::OnFinalMessage(HWND hWnd) {
    playerPanel_.stop();
    rightColumn_.stop();
    pages_.stop();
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
    // The macros sign-extend each 16-bit half, which matters for points left of or above the
    // origin: a low word of 0xFFF6 becomes x = -10, not 65526. The point is worked out for every
    // message but used just by the two right-button cases.
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (uMsg) {
    case WM_DROPFILES:
        apks_.onDropFiles(reinterpret_cast<HDROP>(wParam));
        return 0;
#ifdef ZP_PAGE_CALL_STANDIN
    case WM_COPYDATA:
        return pubfunc::pageCall(*reinterpret_cast<const COPYDATASTRUCT*>(lParam), &gameCenter_,
                                 ZPGameCenter::pageUrl());
#endif
    case WM_COMMAND:
        // Returning 0 keeps the command from the base class, while the cases that break out of the
        // switch are passed on to it afterwards.
        if (LOWORD(wParam) == kDeleteSelectedCommand) {
            menu_.deleteSelectedOnRequest();
            return 0;
        }
        break;
    case kShowPlayerPanel:
        playerPanel_.show();
        break;
    // wParam carries the control's address, so the sender must be in this process and the control
    // must still exist when the message is handled.
    case ZPControlContext::kMenuButtonRightDown:
        menu_.onMenuButtonRightDown(reinterpret_cast<CControlUI*>(wParam), point);
        break;
    case ZPControlContext::kLabelButtonRightDown:
        menu_.onLabelRightDown(reinterpret_cast<CControlUI*>(wParam), point);
        break;
    case ZPControlContext::kTabButtonDown:
        // wParam is unsigned, so this one comparison also rejects negative page numbers: -1
        // arrives as the largest possible value.
        if (wParam <= PagePackageCenter)
            selectPage(static_cast<int>(wParam));
        break;
    default:
        break;
    }
    return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

// Each row ties a notification type and a control name to a handler. The last field says whether
// the base class sees the notification after the handler; closebtn has false, so the stored exit
// rule alone decides what a click on it does. The first matching row wins, so a second row with
// the same type and name would never run.
const ZPMainFrame::NotifyRoute ZPMainFrame::kNotifyRoutes[] = {
    {L"click", L"btnSelected", [](ZPMainFrame& f, TNotifyUI& msg) { f.onTileClick(msg.pSender); }, true},
    {L"click", L"downloadBtn",
     [](ZPMainFrame& f, TNotifyUI& msg) {
         // The cast is unchecked: a control named downloadBtn in the layout must be a
         // ZPButtonMenu. The same holds for btnSelected, see onTileClick.
         f.gameList_.onDownloadButtonClick(static_cast<ZPButtonMenu*>(msg.pSender)->package());
     },
     true},
    {L"click", L"addGameItemBtn", [](ZPMainFrame& f, TNotifyUI&) { f.refreshGameCenter(); }, true},
    {L"click", L"toWebGameBtn", [](ZPMainFrame& f, TNotifyUI&) { f.refreshGameCenter(); }, true},
    {L"click", L"localApkBtn", [](ZPMainFrame& f, TNotifyUI&) { f.addLocalApk(); }, true},
    {L"click", L"localApkBtn2", [](ZPMainFrame& f, TNotifyUI&) { f.addLocalApk(); }, true},
    {L"click", L"jumptoWebBtn",
     [](ZPMainFrame&, TNotifyUI&) { utility::usystem::openUrl(webservices::pageServer() + L"/"); }, true},
    {L"click", L"searchtipLabel",
     [](ZPMainFrame& f, TNotifyUI&) {
         // The tip label lies in for the search box's text, so a click on it hides it and moves
         // the focus to the edit. It comes back when the edit loses the focus while empty.
         f.context_.setVisible(L"searchtipLabel", false);
         if (CControlUI* edit = f.context_.control(L"editSearch"))
             edit->SetFocus();
     },
     true},
    {L"click", L"btnSearch", [](ZPMainFrame& f, TNotifyUI&) { f.search(); }, true},
    {L"click", L"closebtn", [](ZPMainFrame& f, TNotifyUI&) { f.closeByRule(); }, false},
    {L"click", L"addQQGroupBtn",
     [](ZPMainFrame&, TNotifyUI&) {
         utility::usystem::openUrl(webservices::pageServer() + L"/kthelper/feedback.html");
     },
     true},
    {L"click", L"GratefulGameBtn", [](ZPMainFrame& f, TNotifyUI&) { f.rightColumn_.show(true); }, true},
    {L"click", L"multiPlayerBtn", [](ZPMainFrame& f, TNotifyUI&) { f.rightColumn_.show(false); }, true},
    {L"click", L"gameStartBtn", [](ZPMainFrame& f, TNotifyUI& msg) { f.startFromLabel(msg.pSender); }, true},
    {L"click", L"listBgButton", [](ZPMainFrame& f, TNotifyUI&) { f.gameList_.clearSelection(); }, true},
    {L"click", L"btnLocationGame", [](ZPMainFrame& f, TNotifyUI&) { f.selectPage(PageLocalGames); }, true},
    {L"click", L"btnWebGame", [](ZPMainFrame& f, TNotifyUI&) { f.selectPage(PageGameCenter); }, true},
    {L"click", L"packageCenterBtn", [](ZPMainFrame& f, TNotifyUI&) { f.selectPage(PagePackageCenter); }, true},
    {L"click", L"installGameBtn", [](ZPMainFrame& f, TNotifyUI& msg) { f.rightColumn_.onRecommendedButton(msg); },
     false},
    {L"click", L"itembgBtn", [](ZPMainFrame& f, TNotifyUI& msg) { f.rightColumn_.onRecommendedButton(msg); },
     false},
    {L"click", L"addMulGameBtn", [](ZPMainFrame& f, TNotifyUI&) { f.rightColumn_.onAddCopyClick(); }, false},
    {L"click", L"launchPlayerBtn", [](ZPMainFrame& f, TNotifyUI&) { f.launchPlayer(); }, true},
    {L"click", L"titlemenubtn", [](ZPMainFrame& f, TNotifyUI& msg) { f.showMainMenuBelow(msg.pSender); }, true},
    {L"killfocus", L"mulNameEdit", [](ZPMainFrame& f, TNotifyUI& msg) { f.rightColumn_.onCopyNameDone(msg); },
     true},
    {L"itemselect", L"listGratefulGame",
     [](ZPMainFrame& f, TNotifyUI& msg) { f.rightColumn_.onRecommendedSelect(msg); }, true},
    {L"killfocus", L"editSearch",
     [](ZPMainFrame& f, TNotifyUI& msg) {
         if (msg.pSender->GetText().empty())
             f.context_.setVisible(L"searchtipLabel", true);
     },
     true},
    {L"setfocus", L"editSearch", [](ZPMainFrame& f, TNotifyUI&) { f.context_.setVisible(L"searchtipLabel", false); },
     true},
    {L"return", L"editSearch", [](ZPMainFrame& f, TNotifyUI&) { f.search(); }, true},
};

// Looks for a route by type and name, runs its handler and, if the route asks for it, the base
// class after that. Without a route the right column is offered clicks, and whatever it does not
// take goes to the base. A notification without a sender gets an empty name, which no route has.
void ZPMainFrame::Notify(TNotifyUI& msg) {
    const std::wstring name = msg.pSender ? msg.pSender->GetName() : std::wstring();
    for (const NotifyRoute& route : kNotifyRoutes) {
        if (msg.sType == route.type && name == route.name) {
            route.handle(*this, msg);
            if (route.passOn)
                WindowImplBase::Notify(msg);
            return;
        }
    }
    // The buttons of a copy's row have the same names in every row.
    if (msg.sType == L"click" && rightColumn_.onCopyRowClick(msg))
        return;
    WindowImplBase::Notify(msg);
}

void ZPMainFrame::selectStartPage(bool localGames) {
    selectPage(localGames ? PageLocalGames : PageGameCenter);
}

void ZPMainFrame::selectPage(int page) {
    pages_.select(page);
}

ZPWebPage* ZPMainFrame::pageHolding(HWND window) {
    return pages_.pageHolding(window);
}

// False when the message's window belongs to no page, or when the page's browser did not want the
// key; the message loop then handles the message itself.
bool ZPMainFrame::translateAccelerator(MSG* msg) {
    ZPWebPage* page = pageHolding(msg->hwnd);
    return page && page->browser()->translateAccelerator(msg);
}

void ZPMainFrame::refreshGameCenter() {
    selectPage(PageGameCenter);
    gameCenter_.refresh(std::wstring());
}

// Callers pass true along with the tile list and false along with the empty page. The button is
// switched before the panel updates its widths.
void ZPMainFrame::setPanelWidths(bool showLocalApkButton) {
    context_.setVisible(L"localApkBtn2", showLocalApkButton);
    playerPanel_.updateWidths();
}

// Called after each added tile, but acts just on the change from the empty page to the list: once
// the empty page is hidden, it returns without touching the layout.
void ZPMainFrame::showListInsteadOfEmptyPage() {
    CControlUI* empty = context_.control(L"noGamePage");
    if (!empty || !empty->IsVisible())
        return;
    empty->SetVisible(false);
    context_.setVisible(L"gameListLayout", true);
    if (gameList_.list())
        gameList_.list()->SetVisible(true);
    setPanelWidths(true);
}

// The counterpart of showListInsteadOfEmptyPage, reached from both the tile list and the game
// menu.
void ZPMainFrame::onListEmpty() {
    context_.setVisible(L"noGamePage", true);
    context_.setVisible(L"gameListLayout", false);
    setPanelWidths(false);
}

void ZPMainFrame::addWebGame(const std::wstring& package, const std::wstring& gamename, const std::wstring& url,
                             const std::wstring& iconUrl, const std::wstring& gameid) {
    selectPage(PageLocalGames);
    // The local games page is shown even if no tile is added. A refused tile ends here, so the
    // download is reported to the statistics just for a tile that was really added.
    if (!gameList_.addDownloadTile(package, gamename, url, iconUrl, gameid))
        return;
    showListInsteadOfEmptyPage();
    ZPStatics::instance().reportDownload(gameid);
}

void ZPMainFrame::addLocalApk() {
    apks_.choose();
}

void ZPMainFrame::addApkFile(const std::wstring& path) {
    apks_.add(path);
}

// ApkAdder calls this through its addGame callback. As with a web game, the page changes first and
// the empty page gives way only if a tile was added.
void ZPMainFrame::addLocalGame(const std::wstring& package, const std::wstring& label, const std::wstring& path,
                               const std::wstring& activity) {
    selectPage(PageLocalGames);
    if (gameList_.addLocalApkTile(package, label, path, activity))
        showListInsteadOfEmptyPage();
}

// The two centers reach each other through the frame as their host: it brings the target page to
// the front, then hands it the three arguments unchanged.
void ZPMainFrame::showPackageCenter(const std::wstring& a1, const std::wstring& a2, const std::wstring& a3) {
    selectPage(PagePackageCenter);
    packageCenter_.jumpToPackageCenter(a1, a2, a3);
}

void ZPMainFrame::showGameCenter(const std::wstring& a1, const std::wstring& a2, const std::wstring& a3) {
    selectPage(PageGameCenter);
    gameCenter_.jumpToGameCenter(a1, a2, a3);
}

// Type "0" opens the gift-code box, with copyGiftCode as its copy action, and "1" shows text1 as a
// plain notice, ignoring text2. Other types do nothing.
void ZPMainFrame::showMessage(const std::wstring& type, const std::wstring& text1, const std::wstring& text2) {
    if (type == L"0") {
        // One gift code at a time: a new one takes the place of the box still open.
        if (giftBox_)
            DestroyWindow(giftBox_->GetHWND());
        // The old box has to go before this assignment: its closing callback sets giftBox_ to null
        // and, run later, would wipe out the pointer to the new box.
        giftBox_ = ZPMessageboxEx::open(m_hWnd, text1, text2, &copyGiftCode, [this] { giftBox_ = nullptr; });
    } else if (type == L"1")
        context_.tell(text1);
}

void ZPMainFrame::showPlayerNotReady() {
    context_.tellPlayerNotReady();
}

void ZPMainFrame::onPlayerChecked(int state) {
    playerPanel_.onPlayerChecked(state);
    // State 1 releases the command line's APK. The path is copied and the member cleared before
    // addApkFile runs, so another check reported in the meantime finds nothing left to add.
    if (state == 1 && !startApk_.empty()) {
        const std::wstring apk = startApk_;
        startApk_.clear();  // handled once
        addApkFile(apk);
    }
}

void ZPMainFrame::onPlayerUrl(const std::wstring& url) {
    playerPanel_.onPlayerUrl(url);
}

void ZPMainFrame::showPlayerProgress(int received, int total) {
    playerPanel_.showProgress(received, total);
}

void ZPMainFrame::onApkInstalled(const std::wstring& package, bool success) {
    gameList_.onInstallResult(package, success);
}

// The index serves the log alone; the right column is told that a copy was added, not which one.
void ZPMainFrame::onPlayerAdded(int index) {
    logger::doLog(logger::kPerf, L"player added index = %d", index);
    rightColumn_.onPlayerAdded();
}

void ZPMainFrame::onGameChanged(const std::wstring& package) {
    rightColumn_.recommended().refreshRow(package);
}

void ZPMainFrame::onSearchTip(const std::wstring& text) {
    // Kept besides being shown, because search() falls back on it.
    searchTip_ = text;
    if (CControlUI* tip = context_.control(L"searchtipLabel"))
        tip->SetText(text);
}

// An empty box searches for the current tip: with nothing typed and the tip "chess", the game
// center is asked for "chess". If no tip has arrived either, it is asked with an empty text.
void ZPMainFrame::search() {
    pages_.ensure(gameCenter_);
    selectPage(PageGameCenter);
    CControlUI* edit = context_.control(L"editSearch");
    std::wstring text = edit ? edit->GetText() : std::wstring();
    if (text.empty())
        text = searchTip_;
    gameCenter_.searchGame(text);
}

void ZPMainFrame::onTileClick(CControlUI* button) {
    if (!context_.playerReady())
        showPlayerNotReady();
    else
        gameList_.onTileClick(static_cast<ZPButtonMenu*>(button)->package());
}

void ZPMainFrame::startFromLabel(CControlUI* startButton) {
    // The button's tag holds the address of its ZPLabelBtnControl as a plain number. Whoever sets
    // the tag must store exactly that pointer type, as nothing checks it here; a tag of 0 makes
    // the click do nothing.
    auto* label = reinterpret_cast<ZPLabelBtnControl*>(startButton->GetTag());
    if (!label)
        return;
    const std::wstring package = label->package();
    const GameRecord* record = games_.find(package, 0);
    if (!record)
        return;
    // Tested before the emulator's state, so a game that is not downloaded yet can be started on
    // its way while the emulator is not ready. Only running a game needs the emulator.
    if (!record->downloaded) {
        gameList_.startPreRegistered(package);
        return;
    }
    if (!context_.playerReady()) {
        showPlayerNotReady();
        return;
    }
    context_.player().runApp(0, package, record->activity);
}

// The main menu opens at the button's bottom-left corner.
void ZPMainFrame::showMainMenuBelow(CControlUI* button) {
    // Without a handler set from outside, the click has no effect.
    if (!showMainMenu)
        return;
    // The button's position is relative to the client area, while showMainMenu expects screen
    // coordinates. With left 700, bottom 30 and the client area's origin at (100, 200), the menu
    // opens at (800, 230).
    const RECT& rc = button->GetPos();
    POINT corner{rc.left, rc.bottom};
    ClientToScreen(m_hWnd, &corner);
    showMainMenu(corner.x, corner.y);
}

void ZPMainFrame::launchPlayer() {
    if (!context_.playerReady())
        showPlayerNotReady();
    else if (context_.player().driver())
        context_.player().driver()->startPlayer(0);
}

std::vector<std::wstring> ZPMainFrame::menuItems() const {
    return menu_.items();
}

void ZPMainFrame::onMenuItem(const std::wstring& name) {
    menu_.onItem(name);
}

void ZPMainFrame::selectGame(const std::wstring& package, int index) {
    menu_.select(package, index);
}

// Asking leaves the window as it is until the reminder decides, and does nothing if showExitWindow
// is not set. ExitProgram really closes the window, which leads to OnFinalMessage and the end of
// the loop. Any other stored value merely hides the window, and the program keeps running.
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
