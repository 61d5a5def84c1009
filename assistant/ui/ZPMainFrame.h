#pragma once

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>
#include <vector>

#include "assistant/emulator/IPlayerDelegate.h"
#include "assistant/games/IGameDelegate.h"
#include "assistant/ui/main/ApkAdder.h"
#include "assistant/ui/main/FrameContext.h"
#include "assistant/ui/main/GameMenu.h"
#include "assistant/ui/main/PageTabs.h"
#include "assistant/ui/main/PlayerSetupPanel.h"
#include "assistant/ui/main/RightColumn.h"
#include "assistant/ui/pages/ZPGameCenter.h"
#include "assistant/ui/pages/ZPPackageModel.h"
#include "assistant/ui/tiles/ZPGameListHelper.h"
#include "windowkit/WindowImplBase.h"

class ZPGameModel;
class ZPMessageboxEx;
class ZPPackageList;
class ZPPlayerModel;
class ZPRecommendFeed;

// The assistant's main window: the local games page with its tiles, the
// game center, the emulator download panel, local APKs (drag and drop, the
// file dialog, the command line), search, the game menu and the close rule.
// The window wires its parts together and routes their messages and
// notifications to them. Main thread only.
class ZPMainFrame : public windowkit::WindowImplBase,
                    public IPlayerDelegate,
                    public IGameDelegate,
                    public IGameCenterHost,
                    public IPackageCenterHost {
public:
    using Page = PageTabs::Page;
    static constexpr Page PageLocalGames = PageTabs::PageLocalGames;
    static constexpr Page PageGameCenter = PageTabs::PageGameCenter;
    static constexpr Page PagePackageCenter = PageTabs::PagePackageCenter;
    // Messages of the tile and tab controls, and the two nobody sends.
    static const UINT kShowPlayerPanel = 1148;
    static const UINT kDeleteSelectedCommand = 1225;

    ZPMainFrame(ZPGameModel& games, ZPPlayerModel& player);
    // Over other gift packages and another recommendations feed than the
    // process-wide ones.
    ZPMainFrame(ZPGameModel& games, ZPPlayerModel& player, ZPPackageList& packages, ZPRecommendFeed& feed);
    ~ZPMainFrame() override;

    // Creates the window hidden; InitWindow starts the emulator task model.
    bool create();
    // The APK path of the command line, inspected once the emulator is ready.
    void setStartApk(const std::wstring& apk) { startApk_ = apk; }
    void selectStartPage(bool localGames);
    void selectPage(int page);
    int currentPage() const { return pages_.current(); }

    // A two-line notice with one button, and a question with "取消" and
    // "确定"; message boxes unless replaced.
    ZPNotice notice;
    std::function<void(const std::wstring& text, const std::wstring& title, std::function<void()> onOk)> ask;
    // The exit reminder for the stored choice "ask".
    std::function<void()> showExitWindow;
    // The main menu at a point in screen coordinates (the menu button's
    // bottom-left corner).
    std::function<void(int x, int y)> showMainMenu;

    // IGameCenterHost
    void addWebGame(const std::wstring& package, const std::wstring& gamename, const std::wstring& url,
                    const std::wstring& iconUrl, const std::wstring& gameid) override;
    void addLocalApk() override;
    void showPackageCenter(const std::wstring& a1, const std::wstring& a2, const std::wstring& a3) override;
    void showMessage(const std::wstring& type, const std::wstring& text1, const std::wstring& text2) override;
    void showPlayerNotReady() override;

    // IPackageCenterHost
    void showGameCenter(const std::wstring& a1, const std::wstring& a2, const std::wstring& a3) override;

    // IPlayerDelegate
    void onPlayerChecked(int state) override;
    void onPlayerUrl(const std::wstring& url) override;
    void onApkInstalled(const std::wstring& package, bool success) override;
    void onPlayerAdded(int index) override;

    // IGameDelegate
    void onGameChanged(const std::wstring& package) override;
    void onSearchTip(const std::wstring& text) override;

    // Inspects a local APK and adds it to the library.
    void addApkFile(const std::wstring& path);
    // The emulator start of the title bar's button.
    void launchPlayer();
    // The game menu's items for the selected game (an empty name stands for
    // a separator), and one chosen item.
    std::vector<std::wstring> menuItems() const;
    void onMenuItem(const std::wstring& name);
    void selectGame(const std::wstring& package, int index);
    void closeByRule();
    // The emulator installer's download progress on the panel.
    void showPlayerProgress(int received, int total);

    // The page whose browser holds window (its host window or one inside),
    // or null.
    ZPWebPage* pageHolding(HWND window);
    // Offers a message of the loop to the page it was sent to, so that keys
    // typed into a page reach it; true when the page took it.
    bool translateAccelerator(MSG* msg);

    ZPGameListHelper& gameList() { return gameList_; }
    ZPGameCenter& gameCenter() { return gameCenter_; }
    ZPPackageModel& packageCenter() { return packageCenter_; }
    ZPRecommendList& recommendedList() { return rightColumn_.recommended(); }
    ZPMulGameListHelper& mulGameList() { return rightColumn_.copies(); }

protected:
    LPCWSTR GetWindowClassName() const override { return L"assistantMainWindow"; }
    UINT GetClassStyle() const override { return CS_HREDRAW | CS_VREDRAW; }
    std::wstring GetSkinFile() override { return L"mainframe.xml"; }
    windowkit::UILIB_RESOURCETYPE GetResourceType() const override { return windowkit::UILIB_ZIPRESOURCE; }
    LPCWSTR GetResourceID() const override { return MAKEINTRESOURCEW(129); }
    void InitWindow() override;
    void Notify(windowkit::TNotifyUI& msg) override;
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
    void OnFinalMessage(HWND hWnd) override;

private:
    // A notification of the control named name of the type; passOn: the
    // window kit's own handling still sees it.
    struct NotifyRoute {
        const wchar_t* type;
        const wchar_t* name;
        void (*handle)(ZPMainFrame& frame, windowkit::TNotifyUI& msg);
        bool passOn;
    };
    static const NotifyRoute kNotifyRoutes[];

    void initRightColumn();
    void refreshGameCenter();
    void setPanelWidths(bool showLocalApkButton);
    void showListInsteadOfEmptyPage();
    void onListEmpty();
    void addLocalGame(const std::wstring& package, const std::wstring& label, const std::wstring& path,
                      const std::wstring& activity);
    void onTileClick(windowkit::CControlUI* button);
    void startFromLabel(windowkit::CControlUI* startButton);
    void showMainMenuBelow(windowkit::CControlUI* button);
    void search();

    ZPGameModel& games_;
    FrameContext context_;
    PageTabs pages_;
    PlayerSetupPanel playerPanel_;
    ZPGameListHelper gameList_;
    ZPGameCenter gameCenter_;
    ZPPackageModel packageCenter_;
    RightColumn rightColumn_;
    ApkAdder apks_;
    GameMenu menu_;
    std::wstring startApk_;
    std::wstring searchTip_;
    // The gift-code box while one is open.
    ZPMessageboxEx* giftBox_ = nullptr;
};
