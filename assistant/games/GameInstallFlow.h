#pragma once

#include <memory>
#include <string>

#include "assistant/games/ZPDownloader.h"
#include "utility/http/ProgressThrottle.h"
#include "utility/thread/Task.h"

class ZPGameModel;
class ZPPlayerModel;

// The way of one game of the local games page from its download to its
// install: it owns the game's download, has the finished APK read, queues the
// install with the emulator task model and keeps the game's record through
// the game model. Its sink shows where the game stands. Main thread, except
// the downloader's reports, which it posts there.
class GameInstallFlow : public ZPDownloader::IGameDownloadSink {
public:
    // What the game's tile shows; main thread. Nothing arrives once the flow
    // is stopped.
    class ISink {
    public:
        virtual ~ISink() = default;
        // received of total bytes; at most once a second, the end always.
        virtual void onTransferProgress(int received, int total) = 0;
        // The download runs, or is paused (also after a failed transfer).
        virtual void onTransferRunning(bool running) = 0;
        // The whole APK is on disk and being read.
        virtual void onApkArrived() = 0;
        // The APK is queued for the install.
        virtual void onInstallStarted() = 0;
        // The install has ended; the game is ready under gamename.
        virtual void onInstallDone(const std::wstring& gamename) = 0;
        // The APK could not be read: the game and its files are gone.
        virtual void onApkUnreadable() = 0;
    };

    GameInstallFlow(ZPGameModel& games, ZPPlayerModel& player, ISink& sink);
    ~GameInstallFlow() override;
    GameInstallFlow(const GameInstallFlow&) = delete;
    GameInstallFlow& operator=(const GameInstallFlow&) = delete;

    // A game already listed.
    void setGame(const std::wstring& package, const std::wstring& activity);
    // Adds the game and downloads its APK into the "apk" folder; an APK
    // already there is installed instead, and the game added once it is read.
    void startDownload(const std::wstring& package, const std::wstring& gamename, const std::wstring& url,
                       const std::wstring& iconUrl, const std::wstring& gameid);
    // Starts, pauses or resumes the download of a game at status 2 or 3.
    void toggleDownload();
    // Adds a game from an APK the user chose and installs it.
    void startLocalInstall(const std::wstring& package, const std::wstring& gamename, const std::wstring& apkPath,
                           const std::wstring& activity);
    // The emulator is done with the install: the game is ready.
    void installed();
    // Ends the download, the reading of the APK and every posted delivery.
    void stop();

    // The downloader's reports, on the main thread.
    void progress(int received, int total);
    void downloadFinished(const std::wstring& path);
    void downloadFailed();

    // ZPDownloader::IGameDownloadSink, on the downloader's worker: posted.
    void onProgress(int received, int total) override;
    void onFinished(std::wstring path) override;
    void onFailed() override;

    const std::wstring& package() const { return package_; }
    const std::wstring& activity() const { return activity_; }
    ZPDownloader* downloader() const { return downloader_.get(); }
    // A failed install is retried once per game: a flow lives as long as its
    // game's record, so a game deleted and added again starts afresh.
    bool installRetried() const { return installRetried_; }
    void setInstallRetried() { installRetried_ = true; }

private:
    void install(const std::wstring& path);
    void parseApk(const std::wstring& path, bool existing);
    void onApkParsed(const std::wstring& path, bool existing, const std::wstring& package,
                     const std::wstring& label, const std::wstring& activity);
    void apkUnreadable();

    ZPGameModel& games_;
    ZPPlayerModel& player_;
    ISink& sink_;
    utility::Task task_;
    std::unique_ptr<ZPDownloader> downloader_;
    utility::ProgressThrottle shown_{utility::ProgressThrottle::kShowIntervalMs};
    std::wstring package_;
    std::wstring activity_;
    bool installRetried_ = false;
    // Inspections run on their own; their result finds the flow only while
    // this lives.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
