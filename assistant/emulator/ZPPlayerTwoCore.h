#pragma once

#include "assistant/emulator/ZPPlayerCoreBase.h"

// Second-generation emulator driven through "zpconsole.exe". On Windows 8 and
// later the main instance is started as the desktop user, and an install that
// timed out late is confirmed by polling the package list.
class ZPPlayerTwoCore : public ZPPlayerCoreBase {
public:
    bool needsElevation() const override { return true; }
    void startPlayer(int index) override;
    bool installApk(const std::wstring& apkPath, const std::wstring& package) override;

protected:
    const wchar_t* consoleName() const override { return L"zpconsole.exe"; }
    std::wstring instanceDir(int index) const override;
    virtual bool isWin8OrLater();
};
