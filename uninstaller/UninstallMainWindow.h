#pragma once

#include "windowkit/WindowImplBase.h"

class IUninstallUINotify;

// The uninstaller's window: five pages on the tab layout "maintab" of
// "uninst_xp.xml". Its texts are painted into the page pictures.
class UninstallMainWindow : public windowkit::WindowImplBase {
public:
    // Posted by UninstallUI; heap objects in the parameters belong to the
    // message and are freed by its handler.
    enum : UINT {
        kMsgConfirmPage = 1224,
        kMsgRunningPage = 1225,   // lParam: a std::wstring* (not shown) or null
        kMsgCheckPassed = 1226,
        kMsgProgress = 1227,      // wParam: a std::wstring*, lParam: a double* fraction
        kMsgFinishedPage = 1228,
    };
    enum Page { kPageEmpty = 0, kPageConfirm, kPageRunning, kPageProgress, kPageFinished };

    void setNotify(IUninstallUINotify* notify) { notify_ = notify; }
    void selectPage(int index);
    // Moves the bar and its label forward; a lower percentage changes nothing.
    void showPercent(int percentage);

    LPCWSTR GetWindowClassName() const override { return L"UninstallAssistantWindow"; }
    UINT GetClassStyle() const override { return CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS; }
    void InitWindow() override;
    void Notify(windowkit::TNotifyUI& msg) override;

protected:
    void OnFinalMessage(HWND hWnd) override;
    std::wstring GetSkinFile() override { return L"uninst_xp.xml"; }
    windowkit::UILIB_RESOURCETYPE GetResourceType() const override { return windowkit::UILIB_ZIPRESOURCE; }
    LPCWSTR GetResourceID() const override { return MAKEINTRESOURCEW(129); }
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

private:
    void showPage(int index, const wchar_t* picture);
    // taskkill, hidden, bounded to 2 s; the result does not matter.
    static void endProgramByName(const wchar_t* name);

    IUninstallUINotify* notify_ = nullptr;
    int highestPercent_ = 0;
};
