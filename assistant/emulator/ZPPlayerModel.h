#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>

#include "utility/http/CHttpDownloader.h"
#include "utility/thread/Task.h"
#include "utility/thread/ThreadBase.h"
#include "utility/thread/WorkQueue.h"

class IPlayerCore;
class IPlayerDelegate;

// The one object through which the assistant uses the emulator: it owns the
// driver and turns slow emulator work into queued jobs on its own workers.
// Public operations are called on the main thread; results come back there
// through IPlayerDelegate.
class ZPPlayerModel {
public:
    ZPPlayerModel();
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

    IPlayerCore* driver() const { return driver_.get(); }
    // The reason code of the package's last failed install; empty when it
    // succeeded or the emulator gave no reason.
    std::wstring installFailure(const std::wstring& package) const;
    bool playerReady() const { return playerReady_; }

    // Attempts after which a start request is dropped, and after which "device
    // not found" restarts the adb server.
    static const int kMaxStartAttempts = 180;
    static const int kAdbRestartAttempt = 80;

private:
    struct InstallRequest {
        std::wstring apkPath;
        std::wstring package;
    };

    struct RunAppRequest {
        std::wstring package;
        std::wstring activity;
        int index = 0;
        int attempts = 0;
        bool installing = false;
        bool busy = false;
        bool tried = false;  // already tried in the worker's current pass
    };

    void publishDriver(std::unique_ptr<IPlayerCore> driver);
    void threadProcDownloadVersion();
    void threadProcInstallPlayer(std::wstring installerPath);
    void threadProcInstallApk();
    // Whether the APK's native code suits none of the running emulator's ABIs.
    bool abisMismatch(const std::wstring& apkPath);
    bool installBundle(const std::wstring& bundlePath, const std::wstring& package);
    void threadProcRunApp();
    void threadProcAddPlayer();

    IPlayerDelegate* delegate_ = nullptr;
    std::unique_ptr<IPlayerCore> driver_;
    utility::Task task_;
    std::atomic<bool> playerReady_{false};
    std::map<std::wstring, std::wstring> installFailures_;  // main thread

    utility::CHttpDownloader downloader_;  // fetches the installer address
    utility::ThreadBase installPlayerWorker_;

    // Each kind of slow emulator work has its own queue and worker.
    utility::WorkQueue<InstallRequest> installs_{L"apk install", [this] { threadProcInstallApk(); }};
    utility::WorkQueue<RunAppRequest> runs_{L"app start", [this] { threadProcRunApp(); }};
    utility::WorkQueue<int> adds_{L"instance add", [this] { threadProcAddPlayer(); }};
};
