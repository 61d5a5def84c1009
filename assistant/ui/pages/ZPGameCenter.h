#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "assistant/ui/browser/ZPWebPage.h"

class ZPGameModel;
class ZPPlayerModel;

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
class ZPGameCenter : public ZPWebPage {
public:
    enum CommandId {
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
    // Publishes every status change of games to the page while it lives.
    ZPGameCenter(ZPGameModel& games, ZPPlayerModel& player);
    ~ZPGameCenter();
    ZPGameCenter(const ZPGameCenter&) = delete;
    ZPGameCenter& operator=(const ZPGameCenter&) = delete;

    void setHost(IGameCenterHost* host) { host_ = host; }

    // The page's address on the static-page server.
    static std::wstring pageUrl();

    // Script functions of the page; skipped while there is no browser.
    void changeGameStatus(const std::wstring& package, int status);
    void searchGame(const std::wstring& text);
    void getGameInfo(const std::wstring& package);
    void jumpToGameCenter(const std::wstring& a1, const std::wstring& a2, const std::wstring& a3);

    // The game list as the page reads it: {"data":[{"app_package_name":..,"status":..},..]}.
    std::wstring gameListJson() const;

    // Logs every name the page asks for.
    HRESULT getIdOfName(const wchar_t* name, LONG& id) override;

private:
    void startGame(const std::wstring& package);
    // "downloadGame" (package, gamename, url, iconUrl, gameid).
    void downloadGame(const Args& args);

    ZPGameModel& games_;
    ZPPlayerModel& player_;
    IGameCenterHost* host_ = nullptr;
};
