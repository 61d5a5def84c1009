#pragma once

#include <memory>
#include <string>

#include "uninstaller/IUninstall.h"
#include "uninstaller/UninstallOptions.h"
#include "uninstaller/UninstallWorker.h"

// The uninstaller's logic: picks the mode from the command line, drives the
// workers and answers the window.
class UninstallControl : public IUninstallControl, public IUninstallNotify, public IUninstallUINotify {
public:
    // ui is made by the caller's factory once the worker exists, so that a
    // test can put its own window bridge in.
    template <class MakeUI>
    explicit UninstallControl(MakeUI makeUI) : ui_(makeUI(static_cast<IUninstallUINotify*>(this))), worker_(this) {}

    // Mode dispatch for the process's command line.
    void run(const std::wstring& commandLine);
    UninstallMode mode() const { return mode_; }
    const std::wstring& installDir() const { return worker_.installDir(); }

    // IUninstallControl
    void quit() override;
    void uninstall() override;

    // IUninstallNotify
    void onMainRunning() override;
    void onCheckPassed() override;
    void onProgress(const std::wstring& file, int count, int total) override;
    void onFilesDeleted() override;

    // IUninstallUINotify
    void onConfirm() override;
    void onContinue() override;
    void onClosed() override;

private:
    void setOwnFolder();
    // Logs and ends the run when the folder is not the product's.
    bool guardInstallDir();

    // Declared first, destroyed last: the workers stop (bounded) while the
    // window they report to still exists.
    std::unique_ptr<IUninstallUI> ui_;
    UninstallWorker worker_;
    UninstallMode mode_ = kModeNormal;
    bool runAsync_ = false;
};
