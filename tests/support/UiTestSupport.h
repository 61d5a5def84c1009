#pragma once

#include "tests/support/UiCapture.h"
#include "windowkit/UIManager.h"
#include "windowkit/WindowWnd.h"

#include <windows.h>

#include <string>
#include <vector>

namespace uitest {

// The assistant's kit set-up with the skin archive of this test program
// loaded, as the program has it before its first window.
void useAssistantSkin();

// A borderless window that shows a layout given as text, built with the
// process-wide control factory; it records the notifications it receives.
class HostWindow : public windowkit::CWindowWnd, public windowkit::INotifyUI {
public:
    ~HostWindow() override;
    bool open(const std::string& xml, int width, int height);
    windowkit::CPaintManagerUI& manager() { return m_manager; }
    windowkit::CControlUI* find(const wchar_t* name) { return m_manager.FindControl(name); }
    void Notify(windowkit::TNotifyUI& msg) override;

    std::vector<std::wstring> notes;  // "type:sender"

protected:
    LPCWSTR GetWindowClassName() const override { return L"zp_ui_test_host"; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

private:
    windowkit::CPaintManagerUI m_manager;
    std::string m_xml;
};

}  // namespace uitest
