#pragma once

#include <windows.h>

#include <string>

#include "assistant/emulator/IPlayerCore.h"

// What the three kinds of installation share: the tool paths and the
// console, adb and player command lines.
class ZPPlayerCoreBase : public IPlayerCore {
public:
    void init(const std::wstring& version, const std::wstring& installDir) override;
    std::wstring version() const override { return version_; }
    std::wstring playerDir() const override;
    bool playerRunning(int index) override;
    void startPlayer(int index) override;
    bool installApks(const std::vector<std::wstring>& apkPaths, const std::vector<std::wstring>& obbPaths,
                     const std::wstring& package) override;
    bool installApkToPlayer(int index, const std::wstring& apkPath) override;
    std::wstring installFailure() const override { return installFailure_; }
    std::string cpuAbis() override;
    void uninstallApp(int index, const std::wstring& package) override;
    int startApp(int index, const std::wstring& package, const std::wstring& activity) override;
    bool playerExist(int index) override;
    void addPlayer(int index) override;
    void reStartAdbServer() override;

    const std::wstring& consolePath() const { return console_; }
    const std::wstring& playerPath() const { return player_; }
    const std::wstring& adbPath() const { return adb_; }

protected:
    // The console tool's file name inside the install folder.
    virtual const wchar_t* consoleName() const = 0;
    // The folder that holds instance index (index > 0).
    virtual std::wstring instanceDir(int index) const = 0;

    // Time, so the long install windows can be driven by tests.
    virtual DWORD tickCount() { return GetTickCount(); }
    virtual void sleepMs(DWORD ms) { Sleep(ms); }

    // Runs the console install; hidden installs wait, succeed on exit code 1
    // and otherwise keep the reason code of their output.
    bool installApp(int index, const std::wstring& apkPath, bool shown);
    bool isPackageInstalled(const std::wstring& package);
    // Starts the player executable so that the main instance boots hidden.
    void startPlayerHidden();
    // Where the second generation keeps instance index: the install folder's
    // "vms" folder.
    std::wstring vmsInstanceDir(int index) const;

private:
    // Runs an adb command for the instance, first by network address, then by
    // emulator serial when the first answers "error:".
    bool adbCommand(int index, const std::wstring& command, std::string& output);
    std::wstring quoted(const std::wstring& path) const;

    std::wstring version_;
    std::wstring console_;
    std::wstring player_;
    std::wstring adb_;
    std::wstring installFailure_;
};
