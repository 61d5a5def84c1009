#pragma once

#include <functional>
#include <string>
#include <vector>

#include "assistant/ui/browser/ZPWebPage.h"

class ZPPackageList;

// What the package-center page asks of the main window.
class IPackageCenterHost {
public:
    // Selects the game-center tab and calls its page's "jumpToGameCenter".
    virtual void showGameCenter(const std::wstring& a1, const std::wstring& a2, const std::wstring& a3) = 0;
    // type "0": the two-line message window, "1": an ordinary notice.
    virtual void showMessage(const std::wstring& type, const std::wstring& text1, const std::wstring& text2) = 0;

protected:
    ~IPackageCenterHost() = default;
};

// The package-center page: its browser and load sequence, the
// window.external commands through which the page stores and reads the
// claimed gift packages, and its script function. Main thread only.
class ZPPackageModel : public ZPWebPage {
public:
    enum CommandId {
        CmdGetVersion = 1,
        CmdShowMessagebox,
        CmdGetPCMac,
        CmdGetMyPackageList,
        CmdAddPackage,
        CmdShowGameCenter,
        CmdOtherCommand = 8,
        CmdRefresh,
    };

    explicit ZPPackageModel(ZPPackageList& packages);
    ZPPackageModel(const ZPPackageModel&) = delete;
    ZPPackageModel& operator=(const ZPPackageModel&) = delete;

    void setHost(IPackageCenterHost* host) { host_ = host; }
    // The machine identity the page asks for.
    std::function<std::wstring()> machineId;

    // The page's address on the static-page server.
    static std::wstring pageUrl();

    // The page's "jumpToPackageCenter"; skipped while there is no browser.
    void jumpToPackageCenter(const std::wstring& a1, const std::wstring& a2, const std::wstring& a3);

private:
    ZPPackageList& packages_;
    IPackageCenterHost* host_ = nullptr;
};
