#pragma once

#include "installer/InstallProgress.h"
#include "windowkit/WindowImplBase.h"

#include <string>
#include <vector>

class ProtocolWnd;
class ZPInstallCore;
struct InstallArgs;

// The installer's window: start page (folder and licence), progress page and
// finish page. It reacts to the core's posted messages; in silent and update
// mode it stays hidden and only runs the installation.
class ZPMainFrame : public windowkit::WindowImplBase {
public:
    static constexpr WORD kSkinResourceId = 131;
    static constexpr UINT_PTR kSlideTimer = 700;
    static constexpr UINT_PTR kCreepTimer = 4354316;
    enum Page { kStartPage = 0, kLicencePage = 1, kProgressPage = 2, kPackagePage = 3, kFinishPage = 4 };

    ZPMainFrame(ZPInstallCore& core, InstallArgs& args);

    // Silent and update mode: the progress page and the installation without
    // the pre-install checks.
    void startUnattended();
    // A silent or update run ended without installing.
    bool failed() const { return failed_; }
    // The licence window has gone.
    void onProtocolClosed() { protocol_ = nullptr; }

    void Notify(windowkit::TNotifyUI& msg) override;

protected:
    LPCWSTR GetWindowClassName() const override { return L"installMainWindow"; }
    std::wstring GetSkinFile() override { return L"install_xp.xml"; }
    windowkit::UILIB_RESOURCETYPE GetResourceType() const override { return windowkit::UILIB_ZIPRESOURCE; }
    LPCWSTR GetResourceID() const override { return MAKEINTRESOURCEW(kSkinResourceId); }
    void InitWindow() override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
    LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

private:
    template <class T>
    T* find(const wchar_t* name) {
        return static_cast<T*>(m_PaintManager.FindControl(name));
    }
    void selectPage(int page);
    void showCustomArea(bool show);
    void refreshPathArea();
    void setInstallFolder(const std::wstring& text);
    void chooseFolder();
    void startInstallation();
    void beginProgress(bool checkRunning);
    void displayProgress(int percent);
    void onCreepTick();
    void onSlideTick();
    void onFinish(bool gamePage);
    void finishAndQuit();
    void showProtocol();
    void onUnzipError();

    ZPInstallCore& core_;
    InstallArgs& args_;
    ProtocolWnd* protocol_ = nullptr;
    std::vector<std::wstring> slides_;
    size_t slidePosition_ = 0;
    InstallProgress progress_;
    bool creepStarted_ = false;
    bool customArea_ = false;
    bool gamePage_ = false;
    bool failed_ = false;
};
