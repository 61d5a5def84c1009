#pragma once

#include <functional>
#include <memory>
#include <string>

#include "assistant/games/GameInstallFlow.h"
#include "assistant/games/GameRecord.h"
#include "utility/thread/Timer.h"
#include "windowkit/UIContainer.h"

class ZPButtonMenu;
class ZPDownloadingControl;
class ZPGameModel;
class ZPImageControl;
class ZPLabelBtnControl;
class ZPPlayerModel;

// A notice with a title; onConfirm runs when the user confirms it.
using ZPNotice =
    std::function<void(const std::wstring& text, const std::wstring& title, std::function<void()> onConfirm)>;

// One game of the local games page: its icon and name, the progress ring and
// the pause/continue button of its download, the install animation, and the
// "启动" button once the game is installed. Its flow does the work; the tile
// shows it and forwards the user's clicks. Main thread.
class ZPGameItemContainer : public windowkit::CContainerUI, private GameInstallFlow::ISink {
public:
    enum LabelMode {
        LabelReady = 0,
        LabelProgress = 1,
        LabelInstalling = 2,
        LabelNotDownloaded = 3,
    };
    static const UINT kInstallFrameMs = 80;

    ZPGameItemContainer(ZPGameModel& games, ZPPlayerModel& player);
    ~ZPGameItemContainer() override;

    // Builds the content from "gameitem.xml"; false when the layout is missing.
    bool build();

    // Removes the tile and its APK (set by the list).
    std::function<void(const std::wstring& package)> onRemove;
    ZPNotice notice;

    void initFromRecord(const GameRecord& record);
    void startDownload(const std::wstring& package, const std::wstring& gamename, const std::wstring& url,
                       const std::wstring& iconUrl, const std::wstring& gameid);
    // Starts, pauses or resumes the download of a game at status 2 or 3.
    void toggleDownload();
    // The emulator is done with the install (also after a failure): the
    // tile shows the game ready.
    void onInstalled() { flow_.installed(); }
    void startLocalInstall(const std::wstring& package, const std::wstring& gamename, const std::wstring& apkPath,
                           const std::wstring& activity);
    void showDownloadStarting();
    // Ends the download, the install animation and every posted delivery.
    void stop();

    // The download's reports as the flow takes them: from the downloader's
    // worker (onProgress, onFailed) and on the main thread.
    void onProgress(int received, int total) { flow_.onProgress(received, total); }
    void onFailed() { flow_.onFailed(); }
    void showProgress(int received, int total) { flow_.progress(received, total); }
    void onDownloadFinished(const std::wstring& path) { flow_.downloadFinished(path); }

    GameInstallFlow& flow() { return flow_; }
    const std::wstring& package() const { return flow_.package(); }
    const std::wstring& activity() const { return flow_.activity(); }
    int vmIndex() const { return vmIndex_; }
    bool selected() const { return selected_; }
    // Shows or hides the selection highlight.
    void setSelected(bool selected);
    ZPDownloader* downloader() const { return flow_.downloader(); }
    int labelMode() const;
    ZPLabelBtnControl* label() const { return label_; }
    // Whether control is one of the tile's buttons or its label.
    bool owns(const windowkit::CControlUI* control) const;

private:
    void storePackage(const std::wstring& package);
    void setLabel(int mode, const std::wstring& text);
    void showDownloadButton(bool shown, const std::wstring& normal, const std::wstring& hot);
    void showDownloadingImages();
    void showPausedImages();
    void showRing(bool shown, int progress);
    void nextInstallFrame();

    // GameInstallFlow::ISink
    void onTransferProgress(int received, int total) override;
    void onTransferRunning(bool running) override;
    void onApkArrived() override;
    void onInstallStarted() override;
    void onInstallDone(const std::wstring& gamename) override;
    void onApkUnreadable() override;

    GameInstallFlow flow_;
    utility::Timer installTimer_;
    int installFrame_ = 0;
    int vmIndex_ = 0;
    bool selected_ = false;
    // A notice outlives the tile; its confirmation finds the tile only while
    // this lives.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    ZPImageControl* icon_ = nullptr;
    ZPDownloadingControl* ring_ = nullptr;
    ZPButtonMenu* selectButton_ = nullptr;
    ZPLabelBtnControl* label_ = nullptr;
    ZPButtonMenu* downloadButton_ = nullptr;
    windowkit::CControlUI* installing_ = nullptr;
};
