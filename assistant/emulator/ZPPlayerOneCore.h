/*
 * Tells the shared base class which console executable, elevation and instance folder this
 * generation uses, and replaces the install with its own sequence.
 */
#pragma once

#include "assistant/emulator/ZPPlayerCoreBase.h"

// First-generation emulator: instances live below the application-data folder.
class ZPPlayerOneCore : public ZPPlayerCoreBase {
public:
    bool needsElevation() const override { return true; }
    bool installApk(const std::wstring& apkPath, const std::wstring& package) override;

protected:
    const wchar_t* consoleName() const override { return L"zpconsole.exe"; }
    std::wstring instanceDir(int index) const override;
};
