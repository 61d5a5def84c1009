#pragma once

#include "installer/ZPGameVisitor.h"
#include "installer/ZipCallBack.h"
#include "utility/thread/ThreadBase.h"

#include <functional>
#include <memory>
#include <string>

class IUINotify;

// The installation itself, on worker threads: checks for running copies of
// the assistant, extracts the payload, registers the product with Windows
// and ends with the game-specific step. It reports only through IUINotify.
class ZPInstallCore : public ZipCallBack {
public:
    static constexpr WORD kPayloadResourceId = 132;

    explicit ZPInstallCore(const std::wstring& installFolder);
    ~ZPInstallCore() override;

    // Takes ownership; set once the window exists, before any start.
    void setUI(IUINotify* ui) { ui_.reset(ui); }
    void setFromUpdate(bool fromUpdate) { fromUpdate_ = fromUpdate; }
    void setInstallFolder(const std::wstring& folder) { installFolder_ = folder; }
    const std::wstring& installFolder() const { return installFolder_; }

    // Posts the "assistant running" check result (normal mode's start page).
    void startCheck();
    // Runs the installation; with checkRunning a running assistant or updater
    // stops it before anything is changed.
    void startInstall(bool checkRunning);

    bool isCancel() override { return cancel_; }
    void onUnziping(const std::wstring& name, int index, int count) override;

private:
    void checkBody();
    void installBody(bool checkRunning);
    void finish(bool gamePage);
    bool decompress();
    void writeRegistry();
    void createShortcuts();
    void registerFileType();

    utility::ThreadBase installThread_;
    utility::ThreadBase checkThread_;
    std::unique_ptr<IUINotify> ui_;
    bool cancel_ = false;
    bool fromUpdate_ = false;
    std::wstring installFolder_;
    std::function<void(bool)> finish_;
    ZPGameVisitor gameVisitor_;
};
