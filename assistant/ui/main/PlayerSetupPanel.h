#pragma once

#include <string>

#include "utility/http/CHttpDownloaderEx.h"
#include "utility/thread/Task.h"

class FrameContext;
class ZPGameListHelper;

// The emulator panel of the local games page: the download of the emulator
// installer with its progress, the install, and the failure panel.
class PlayerSetupPanel {
public:
    PlayerSetupPanel(FrameContext& context, ZPGameListHelper& gameList);

    // Ends the download for good.
    void stop();
    // Shown again while no emulator is ready.
    void show();
    // The emulator detection's result: 1 ready, 2 failed.
    void onPlayerChecked(int state);
    // Downloads the installer from url and installs it; empty: none offered.
    void onPlayerUrl(const std::wstring& url);
    void showProgress(int received, int total);
    // The failure panel; refused: the downloaded installer failed its
    // signature check.
    void showError(bool refused = false);
    // The bar and percentage take the room the tiles leave.
    void updateWidths();

private:
    FrameContext& context_;
    ZPGameListHelper& gameList_;
    utility::CHttpDownloaderEx downloader_;
    utility::Task task_;
};
