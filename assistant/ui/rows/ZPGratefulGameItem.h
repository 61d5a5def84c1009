#pragma once

#include <string>

#include "windowkit/UIList.h"

struct RecommendedGame;

// One row of the recommended list: icon, name and size of the game and a
// button whose text follows the game's status in the library. The row is the
// tag of its two buttons, so a handler finds it from the button.
class ZPGratefulGameItem : public windowkit::CListContainerElementUI {
public:
    static const int kHeight = 60;

    // Builds the content from "gratefulGameItem.xml"; false when it is missing.
    bool build();
    void setGame(const RecommendedGame& game);
    // The button's text for a status of the library (GameNone when the game
    // is not in it).
    void setStatus(int status);

    // "50M": whole megabytes, rounded down.
    static std::wstring sizeText(int bytes);
    static const wchar_t* buttonText(int status);

    const std::wstring& package() const { return package_; }
    const std::wstring& gameid() const { return gameid_; }
    const std::wstring& gamename() const { return gamename_; }
    const std::wstring& url() const { return url_; }
    const std::wstring& iconUrl() const { return iconUrl_; }
    windowkit::CControlUI* installButton() const { return installButton_; }

private:
    std::wstring package_;
    std::wstring gameid_;
    std::wstring gamename_;
    std::wstring url_;
    std::wstring iconUrl_;
    windowkit::CControlUI* installButton_ = nullptr;
};
