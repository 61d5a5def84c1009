#pragma once

#include <string>
#include <vector>

// What startApp answers.
enum StartAppResult {
    StartAppFailed = 0,
    StartAppStarted = 1,
    StartAppDeviceNotFound = 2,
    StartAppNotInstalled = 3,
};

// A driver for one kind of emulator installation. Operations block for as
// long as the emulator's tools run and are called from worker threads,
// except the quick ones (startPlayer, uninstallApp, playerExist,
// playerRunning).
class IPlayerCore {
public:
    virtual ~IPlayerCore() = default;
    virtual void init(const std::wstring& version, const std::wstring& installDir) = 0;
    virtual std::wstring version() const = 0;
    // The install folder, with a trailing backslash.
    virtual std::wstring playerDir() const = 0;
    // Whether the assistant must run elevated to drive this emulator.
    virtual bool needsElevation() const = 0;
    virtual bool playerRunning(int index) = 0;
    virtual void startPlayer(int index) = 0;
    // Installs into the main instance and waits for the result.
    virtual bool installApk(const std::wstring& apkPath, const std::wstring& package) = 0;
    // The reason code the emulator gave for refusing the last awaited
    // install; empty when it gave none. Awaited installs run on one worker.
    virtual std::wstring installFailure() const = 0;
    // The main instance's ABIs as ro.product.cpu.abilist lists them; empty
    // when it does not answer.
    virtual std::string cpuAbis() = 0;
    // Installs a bundle's APKs (base first) together into the main instance
    // and pushes its OBB files to the package's OBB folder; waits for both.
    virtual bool installApks(const std::vector<std::wstring>& apkPaths, const std::vector<std::wstring>& obbPaths,
                             const std::wstring& package) = 0;
    // Installs into an instance with the emulator shown; not awaited.
    virtual bool installApkToPlayer(int index, const std::wstring& apkPath) = 0;
    virtual void uninstallApp(int index, const std::wstring& package) = 0;
    virtual int startApp(int index, const std::wstring& package, const std::wstring& activity) = 0;
    virtual bool playerExist(int index) = 0;
    virtual void addPlayer(int index) = 0;
    virtual void reStartAdbServer() = 0;
};
