#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assistant/ui/browser/IWebEvent.h"
#include "assistant/ui/browser/IWebExternal.h"
#include "utility/thread/Timer.h"

class ZPGameModel;
class ZPPlayerModel;

namespace pubfunc {
class CWebBrowser;
}
namespace windowkit {
class CPaintManagerUI;
}

// What the game-center page asks of the main window.
class IGameCenterHost {
public:
    // The page's "downloadGame": switch to the local games and add the game.
    virtual void addWebGame(const std::wstring& package, const std::wstring& gamename, const std::wstring& url,
                            const std::wstring& iconUrl, const std::wstring& gameid) = 0;
    // The file dialog for a local APK.
    virtual void addLocalApk() = 0;
    virtual void showPackageCenter(const std::wstring& a1, const std::wstring& a2, const std::wstring& a3) = 0;
    // type "0": the two-line message window, "1": an ordinary notice.
    virtual void showMessage(const std::wstring& type, const std::wstring& text1, const std::wstring& text2) = 0;
    // Shown while no emulator is ready and a game is to start.
    virtual void showPlayerNotReady() = 0;

protected:
    ~IGameCenterHost() = default;
};

// The game-center page: its browser, its load sequence, the window.external
// commands it sends and the script functions the assistant calls in it.
// Main thread only.
class ZPGameCenter : public pubfunc::IWebExternal, public pubfunc::IWebEvent {
public:
    enum Command {
        CmdGetVersion = 1,
        CmdStartGame,
        CmdInstallLocalApk,
        CmdGetGameList,
        CmdDownloadGame,
        CmdShowMessagebox,
        CmdShowPackageCenter,
        CmdOtherCommand,
        CmdRefresh,
    };
    // Delay after a reload before the page may show, so that a half-drawn
    // page never flashes.
    static const UINT kReloadDelayMs = 500;

    // Publishes every status change of games to the page while it lives.
    ZPGameCenter(ZPGameModel& games, ZPPlayerModel& player);
    ~ZPGameCenter();
    ZPGameCenter(const ZPGameCenter&) = delete;
    ZPGameCenter& operator=(const ZPGameCenter&) = delete;

    void setHost(IGameCenterHost* host) { host_ = host; }
    // Set by the main window: the page has loaded / a reload started.
    std::function<void()> onPageLoaded;
    std::function<void()> onPageLoading;
    // Opens an address in the default browser.
    std::function<bool(const std::wstring&)> openUrl;

    // The page's address on the static-page server.
    static std::wstring pageUrl();

    // Creates the browser in manager's window at rect, hidden, and loads the
    // page. False when the browser could not be made.
    bool createPage(windowkit::CPaintManagerUI* manager, const RECT& rect);
    // Reloads; an empty url means the page's address. Ignored while a reload
    // is under way, and for an address of another site.
    void refresh(const std::wstring& url);
    pubfunc::CWebBrowser* browser() const { return browser_.get(); }
    bool loaded() const { return loaded_; }

    // Script functions of the page; skipped while there is no browser.
    void changeGameStatus(const std::wstring& package, int status);
    void searchGame(const std::wstring& text);
    void getGameInfo(const std::wstring& package);
    void jumpToGameCenter(const std::wstring& a1, const std::wstring& a2, const std::wstring& a3);

    // The game list as the page reads it: {"data":[{"app_package_name":..,"status":..},..]}.
    std::wstring gameListJson() const;

    HRESULT getIdOfName(const wchar_t* name, LONG& id) override;
    HRESULT invoke(LONG id, const std::vector<std::wstring>& args, VARIANT* result) override;
    HRESULT onBrowserEvent(DISPID dispId, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* excepInfo, UINT* argErr) override;

private:
    void startGame(const std::wstring& package);
    void onPageTimer();
    void callPage(const std::wstring& name, const std::vector<std::wstring>& args);

    ZPGameModel& games_;
    ZPPlayerModel& player_;
    IGameCenterHost* host_ = nullptr;
    std::unique_ptr<pubfunc::CWebBrowser> browser_;
    bool loaded_ = false;
    utility::Timer pageTimer_;
};
