/*
 * Takes the emulator from detection to installation. A detection result shows or hides the panel,
 * a URL starts the download, and a finished file that passes its check goes to the player model to
 * be installed. The downloader's callbacks run on its worker thread, so each hands its UI work to
 * task_ and touches no control itself. A failed detection, an empty URL, a failed download and a
 * refused installer all end in showError.
 */
#include "assistant/ui/main/PlayerSetupPanel.h"

#include "assistant/emulator/ZPPlayerModel.h"
#include "assistant/services/DownloadedProgram.h"
#include "assistant/ui/main/FrameContext.h"
#include "assistant/ui/tiles/ZPGameListHelper.h"
#include "windowkit/UIProgress.h"

using namespace windowkit;

namespace {

// Widths of the progress bar and the percentage label: narrow once the game list holds a tile,
// wide while it is empty.
const int kNarrowPanel = 220;
const int kWidePanel = 388;

}  // namespace

PlayerSetupPanel::PlayerSetupPanel(FrameContext& context, ZPGameListHelper& gameList)
    : context_(context), gameList_(gameList) {}

void PlayerSetupPanel::stop() {
    downloader_.stop();
}

// Can only make the layout visible; hiding it is left to onPlayerChecked and showError.
void PlayerSetupPanel::show() {
    if (!context_.playerReady())
        context_.setVisible(L"downloadPlayerLayout", true);
}

void PlayerSetupPanel::onPlayerChecked(int state) {
    // State 2 shows the download layout here and showError hides it again below. In the reverse
    // order both layouts would stay visible.
    context_.setVisible(L"downloadPlayerLayout", state != 1);
    updateWidths();
    if (state == 2)
        showError();
}

void PlayerSetupPanel::onPlayerUrl(const std::wstring& url) {
    if (url.empty()) {
        showError();
        return;
    }
    const std::wstring target = downloadedprogram::folder() + L"zpplayer_install.exe";
    // The downloader reports on its worker; the panel is changed here only.
    downloader_.progress = [this](int received, int total) {
        task_.post([this, received, total] { showProgress(received, total); });
    };
    downloader_.failed = [this] { task_.post([this] { showError(); }); };
    downloader_.finished = [this, target] {
        // Checked as soon as it is whole, so that the user learns that the
        // download could not be trusted rather than that an install failed;
        // the install checks it again while it holds the file.
        if (!downloadedprogram::check(target)) {
            task_.post([this] { showError(true); });
            return;
        }
        task_.post([this, target] {
            if (CControlUI* tip = context_.control(L"downloadPlyerTipLabel"))
                tip->SetText(L"正在安装模拟器，请稍候...");
            context_.setVisible(L"downloadPlayerProcess", false);
            context_.setVisible(L"downloadProcessLabel", false);
            context_.player().installPlayer(target);
        });
    };
    // Started last, because the worker may report as soon as it runs and the three callbacks must
    // be in place by then.
    downloader_.download2file(url, target);
}

// The ratio is taken in double because received * 100 would overflow an int above about 21 million
// bytes. 50 MB of 200 MB gives 25.
void PlayerSetupPanel::showProgress(int received, int total) {
    // A server that announces no size leaves the bar where it is.
    const int percent = total > 0 ? static_cast<int>(static_cast<double>(received) / total * 100.0) : 0;
    if (auto* bar = static_cast<CProgressUI*>(context_.control(L"downloadPlayerProcess")))
        bar->SetValue(percent);
    if (CControlUI* label = context_.control(L"downloadProcessLabel"))
        label->SetText(std::to_wstring(percent) + L"%");
    // Sizes are cut to whole megabytes of 1048576 bytes, so 1572864 received bytes read as 1M.
    if (CControlUI* tip = context_.control(L"downloadPlyerTipLabel"))
        tip->SetText(L"运行游戏需要模拟器支持，正在下载模拟器(" + std::to_wstring(received / 1048576) + L"M/" +
                     std::to_wstring(total / 1048576) + L"M)");
}

// Leaves exactly one of the install and verify labels visible, picked by refused; the download
// label is hidden either way.
void PlayerSetupPanel::showError(bool refused) {
    context_.setVisible(L"downloadPlayerLayout", false);
    context_.setVisible(L"downloadPlayerErrorLayout", true);
    context_.setVisible(L"errorTipLabel_download", false);
    context_.setVisible(L"errorTipLabel_install", !refused);
    context_.setVisible(L"errorTipLabel_verify", refused);
}

void PlayerSetupPanel::updateWidths() {
    const int width = gameList_.tileCount() == 0 ? kWidePanel : kNarrowPanel;
    for (const wchar_t* name : {L"downloadPlayerProcess", L"downloadProcessLabel"}) {
        if (CControlUI* c = context_.control(name)) {
            c->SetFixedWidth(width);
            c->NeedUpdate();
        }
    }
}
