#pragma once

#include <atomic>
#include <deque>
#include <string>
#include <utility>

#include "utility/http/CHttpDownloader.h"
#include "utility/thread/CriticalSection.h"
#include "utility/thread/Task.h"
#include "utility/thread/ThreadBase.h"

class IPlayerCore;
class IPlayerDelegate;

// The one object through which the assistant uses the emulator: it owns the
// driver and turns slow emulator work into queued jobs on its own workers.
// Public operations are called on the main thread; results come back there
// through IPlayerDelegate.
class ZPPlayerModel {
public:
    ZPPlayerModel() = default;
    ~ZPPlayerModel();
    ZPPlayerModel(const ZPPlayerModel&) = delete;
    ZPPlayerModel& operator=(const ZPPlayerModel&) = delete;

    static ZPPlayerModel& instance();

    void start(IPlayerDelegate* delegate);
    void installPlayer(const std::wstring& installerPath);
    void installApk(const std::wstring& apkPath, const std::wstring& package);
    void runApp(int index, const std::wstring& package, const std::wstring& activity);
    void addPlayer(int index);
    void installApkToPlayer(int index, const std::wstring& package);
    std::wstring playerDir() const;
    std::wstring playerVersion() const;
    void stop();

    IPlayerCore* driver() const { return driver_; }
    bool playerReady() const { return playerReady_; }

    // Attempts after which a start request is dropped, and after which "device
    // not found" restarts the adb server.
    static const int kMaxStartAttempts = 180;
    static const int kAdbRestartAttempt = 80;

private:
    struct RunAppRequest {
        std::wstring package;
        std::wstring activity;
        int index = 0;
        int attempts = 0;
        bool installing = false;
        bool busy = false;
    };

    void detect();
    void publishDriver(IPlayerCore* driver);
    void threadProcDownloadVersion();
    void threadProcInstallPlayer(std::wstring installerPath);
    void threadProcInstallApk();
    void threadProcRunApp();
    void threadProcAddPlayer();
    void post(Runable* work);

    IPlayerDelegate* delegate_ = nullptr;
    IPlayerCore* driver_ = nullptr;
    utility::Task task_;
    std::atomic<bool> playerReady_{false};

    utility::CHttpDownloader downloader_;  // fetches the installer address
    utility::ThreadBase installPlayerWorker_;

    // Each queue knows under its own lock whether its worker is still taking
    // entries: a worker that finds its queue empty clears the flag in the same
    // critical section, so an entry added at that moment starts a new worker
    // instead of being left behind.
    utility::CriticalSection installLock_;
    std::deque<std::pair<std::wstring, std::wstring>> installQueue_;
    bool installActive_ = false;
    utility::ThreadBase installWorker_;

    utility::CriticalSection runLock_;
    std::deque<RunAppRequest> runQueue_;
    bool runActive_ = false;
    utility::ThreadBase runWorker_;

    utility::CriticalSection addLock_;
    std::deque<int> addQueue_;
    bool addActive_ = false;
    utility::ThreadBase addWorker_;
};
