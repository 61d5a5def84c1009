#pragma once

#include <functional>
#include <memory>
#include <string>

#include "assistant/games/GameRecord.h"
#include "assistant/games/ZPDownloader.h"
#include "utility/thread/Task.h"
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

// One game of the local games page: its icon and name, its download with the
// progress ring and the pause/continue button, the inspection and install of
// the finished APK, and the "启动" button once the game is installed. Main
// thread, except onProgress, onFinished and onFailed (the downloader's worker).
class ZPGameItemContainer : public windowkit::CContainerUI, public ZPDownloader::IGameDownloadSink {
public:
    enum LabelMode {
        LabelReady = 0,
        LabelProgress = 1,
        LabelInstalling = 2,
        LabelNotDownloaded = 3,
    };
    // Progress is shown at most this often; the last update always.
    static const DWORD kProgressIntervalMs = 1000;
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
    void showProgress(int received, int total);
    void onDownloadFinished(std::wstring path);
    void onDownloadFailed();
    void installApk(const std::wstring& path);
    void onInstalled();
    void startLocalInstall(const std::wstring& package, const std::wstring& gamename, const std::wstring& apkPath,
                           const std::wstring& activity);
    void showDownloadStarting();
    // Ends the download, the install animation and every posted delivery.
    void stop();

    void onProgress(int received, int total) override;
    void onFinished(std::wstring path) override;
    void onFailed() override;

    const std::wstring& package() const { return package_; }
    const std::wstring& activity() const { return activity_; }
    int vmIndex() const { return vmIndex_; }
    bool selected() const { return selected_; }
    // Shows or hides the selection highlight.
    void setSelected(bool selected);
    ZPDownloader* downloader() const { return downloader_.get(); }
    int labelMode() const;
    ZPLabelBtnControl* label() const { return label_; }
    // A failed install is retried once per game: a tile lives as long as its
    // game's record, so a game deleted and added again starts afresh.
    bool installRetried() const { return installRetried_; }
    void setInstallRetried() { installRetried_ = true; }
    // Whether control is one of the tile's buttons or its label.
    bool owns(const windowkit::CControlUI* control) const;

private:
    void storePackage(const std::wstring& package);
    void setLabel(int mode, const std::wstring& text);
    void showDownloadButton(bool shown, const std::wstring& normal, const std::wstring& hot);
    void showDownloadingImages();
    void showPausedImages();
    void showRing(bool shown, int progress);
    void parseApk(const std::wstring& path, bool existing);
    void onApkParsed(const std::wstring& path, bool existing, const std::wstring& package,
                     const std::wstring& label, const std::wstring& activity);
    void showParseError();
    void nextInstallFrame();
    std::wstring apkTarget() const;

    ZPGameModel& games_;
    ZPPlayerModel& player_;
    utility::Task task_;
    std::unique_ptr<ZPDownloader> downloader_;
    utility::Timer installTimer_;
    int installFrame_ = 0;
    std::wstring package_;
    std::wstring activity_;
    int vmIndex_ = 0;
    bool selected_ = false;
    DWORD lastProgressShow_ = 0;
    bool installRetried_ = false;
    // Inspections run on their own; their result finds the tile only while
    // this lives.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    ZPImageControl* icon_ = nullptr;
    ZPDownloadingControl* ring_ = nullptr;
    ZPButtonMenu* selectButton_ = nullptr;
    ZPLabelBtnControl* label_ = nullptr;
    ZPButtonMenu* downloadButton_ = nullptr;
    windowkit::CControlUI* installing_ = nullptr;
};
