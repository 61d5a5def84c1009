#pragma once

#include <string>
#include <vector>

#include "assistant/emulator/IPlayerDelegate.h"

namespace test {

// The emulator task model's install results, as "package:ok" or
// "package:failed"; its other reports are dropped.
class InstallResults : public IPlayerDelegate {
public:
    void onPlayerChecked(int) override {}
    void onPlayerUrl(const std::wstring&) override {}
    void onApkInstalled(const std::wstring& package, bool success) override {
        installed.push_back(package + (success ? L":ok" : L":failed"));
    }
    void onPlayerAdded(int) override {}

    std::vector<std::wstring> installed;
};

}  // namespace test
