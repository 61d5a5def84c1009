/*
 * Gives the shared base class its console name, elevation and instance folder, and replaces the
 * install with one that consults the package list after an unexplained failure.
 */
#pragma once

#include "assistant/emulator/ZPPlayerCoreBase.h"

// Second-generation emulator driven through "ktconsole.exe"; runs unelevated.
class ZPPlayerTwoCoreEx : public ZPPlayerCoreBase {
public:
    bool needsElevation() const override { return false; }
    bool installApk(const std::wstring& apkPath, const std::wstring& package) override;

protected:
    const wchar_t* consoleName() const override { return L"ktconsole.exe"; }
    std::wstring instanceDir(int index) const override;
};
