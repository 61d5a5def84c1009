#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "assistant/app/CCmdLine.h"
#include "assistant/ui/tray/ITrayOwner.h"
#include "utility/system/IWindowIPCHandle.h"
#include "utility/system/ScopedWin.h"
#include "utility/system/WindowIPC.h"

class ZPAboutFrame;
class ZPExitFrame;
class ZPMainFrame;
class ZPPCInfoFrame;
class ZPSetupFrame;
class ZPUpdateView;
namespace view {
class TrayiconControl;
}

// The application object: runs the assistant's start-up and shutdown
// sequences on the main thread.
class ZPAssistantImpl : public utility::IWindowIPCHandle, public view::ITrayOwner {
public:
    // Channel and single-instance mutex name, and the message that asks the
    // running instance to show its main window.
    static const wchar_t kIPCName[];
    static constexpr unsigned kShowMainMessage = 1115;

    static ZPAssistantImpl* instance();
    static void destroy();

    // Runs the start-up sequence; true means the message loop is to run.
    bool init(const std::wstring& cmdLine);
    void uninit();

    // Creates the main window on first use, then shows or hides it.
    void showMainFrame(bool show);
    ZPMainFrame* mainFrame() const { return mainFrame_.get(); }
    // Keys typed into an embedded page reach it through here; true when the
    // page took the message, which is then not dispatched again.
    bool offerToBrowsers(MSG* msg);

    // True when another instance already runs; it has been told to show itself.
    bool popupExistPwnd();
    void initIPC();
    int onHandleWindowIPC(unsigned msg, unsigned wParam, long lParam) override;

    // The main menu at (x, y) in screen coordinates: from the menu button it
    // opens below the point, from the tray (with "退出") above it.
    void showMainMenu(HWND owner, int x, int y, bool withExit);
    void onMainMenu(const std::wstring& name);

    // Each opens its window, or shows the one already open.
    void showAbout();
    void showSettings();
    void showPcInfo();
    void showExitReminder();
    ZPAboutFrame* aboutFrame() const { return about_; }
    ZPSetupFrame* setupFrame() const { return setup_; }
    ZPPCInfoFrame* pcInfoFrame() const { return pcInfo_; }
    ZPExitFrame* exitFrame() const { return exit_; }

    view::TrayiconControl* trayIcon() const { return tray_.get(); }
    void showMainWindow() override;
    void showTrayMenu(HWND owner, int x, int y) override;
    void checkForUpdate() override;

    // The update check and the browser, replaceable where no update server
    // or browser is wanted.
    std::function<void(bool silent)> checkUpdate;
    std::function<bool(const std::wstring& url)> openUrl;

    const CCmdLine& cmdLine() const { return cmdLine_; }
    const std::wstring& getIEVersion() const { return ieVersion_; }

    // False for an instance that leaves at start-up (a duplicate, or one that
    // restarted itself elevated): the game list it loaded may be stale, and
    // saving it would overwrite the running instance's file.
    bool savesGameListAtExit() const { return saveGameListAtExit_; }

private:
    ZPAssistantImpl();
    ~ZPAssistantImpl() override;
    ZPAssistantImpl(const ZPAssistantImpl&) = delete;
    ZPAssistantImpl& operator=(const ZPAssistantImpl&) = delete;

    static ZPAssistantImpl* instance_;

    // Made on first use: an instance that leaves at start-up never checks.
    ZPUpdateView& update();

    std::unique_ptr<ZPMainFrame> mainFrame_;
    std::unique_ptr<view::TrayiconControl> tray_;
    std::unique_ptr<ZPUpdateView> update_;
    // Each window deletes itself when closed and then clears its pointer.
    ZPAboutFrame* about_ = nullptr;
    ZPSetupFrame* setup_ = nullptr;
    ZPPCInfoFrame* pcInfo_ = nullptr;
    ZPExitFrame* exit_ = nullptr;
    CCmdLine cmdLine_;
    utility::WindowIPC ipc_;
    utility::ScopedHandle mutex_;
    std::wstring ieVersion_;
    bool saveGameListAtExit_ = true;
};
