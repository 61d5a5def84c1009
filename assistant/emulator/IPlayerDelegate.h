#pragma once

#include <string>

// The emulator task model's results, always delivered on the main thread.
class IPlayerDelegate {
public:
    virtual ~IPlayerDelegate() = default;
    // 1: an emulator is ready; 0: none, the installer address is being
    // fetched; 2: still none after the emulator installer ran.
    virtual void onPlayerChecked(int state) = 0;
    // The emulator installer's address; empty when it could not be had.
    virtual void onPlayerUrl(const std::wstring& url) = 0;
    virtual void onApkInstalled(const std::wstring& package, bool success) = 0;
    // The attempts to create instance index are over; the receiver looks.
    virtual void onPlayerAdded(int index) = 0;
};
