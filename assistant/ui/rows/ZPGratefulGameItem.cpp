/*
 * Fills one list row from a RecommendedGame and turns a library status into the text of its
 * button. The row is usable once build() has returned true. setGame() copies the strings, so the
 * row does not need the game object afterwards, and it resets the button, so a known status has to
 * be set after it.
 */
#include "assistant/ui/rows/ZPGratefulGameItem.h"

#include "assistant/games/GameRecord.h"
#include "assistant/games/ZPRecommendFeed.h"
#include "assistant/ui/controls/ZPImageControl.h"
#include "utility/log/logger.h"
#include "windowkit/UIDlgBuilder.h"

using utility::logger;

bool ZPGratefulGameItem::build() {
    windowkit::CDialogBuilder builder;
    if (!builder.Create(L"gratefulGameItem.xml", nullptr, nullptr, this)) {
        logger::doLog(logger::kError, L"gratefulGameItem.xml not built");
        return false;
    }
    SetFixedHeight(kHeight);
    installButton_ = FindControlByName(L"installGameBtn");
    windowkit::CControlUI* background = FindControlByName(L"itembgBtn");
    if (!installButton_ || !background)
        return false;
    // Both controls carry the row's address, which listrows::owning compares to find the row from
    // a control.
    installButton_->SetTag(reinterpret_cast<UINT_PTR>(this));
    background->SetTag(reinterpret_cast<UINT_PTR>(this));
    return true;
}

void ZPGratefulGameItem::setGame(const RecommendedGame& game) {
    package_ = game.package;
    gameid_ = std::to_wstring(game.id);
    gamename_ = game.gamename;
    url_ = game.url;
    iconUrl_ = game.iconUrl;
    if (auto* icon = static_cast<ZPImageControl*>(FindControlByName(L"gameIconControl")))
        icon->setImage(iconUrl_, package_);
    if (windowkit::CControlUI* name = FindControlByName(L"gameNameLabel"))
        name->SetText(gamename_);
    if (windowkit::CControlUI* size = FindControlByName(L"apkSizeLabel"))
        size->SetText(sizeText(game.size));
    setStatus(GameNone);
}

void ZPGratefulGameItem::setStatus(int status) {
    if (installButton_)
        installButton_->SetText(buttonText(status));
}

std::wstring ZPGratefulGameItem::sizeText(int bytes) {
    // Integer division drops the remainder: 52428800 bytes give "50M", 1048575 give "0M". Zero and
    // negative sizes also give "0M".
    return std::to_wstring(bytes > 0 ? bytes / 1048576 : 0) + L"M";
}

const wchar_t* ZPGratefulGameItem::buttonText(int status) {
    switch (status) {
    case GameReady:
        return L"启动";
    case GameDownloading:
        return L"下载中";
    case GamePaused:
        return L"暂停";
    case GameInstalling:
        return L"安装中";
    // GameNone and every status without a case of its own offer the installation.
    default:
        return L"安装";
    }
}
