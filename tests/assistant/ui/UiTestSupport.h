#pragma once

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

// Stands in for the main window: records what the controls post to it.
class MessageRecorder {
public:
    struct Posted {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    };
    MessageRecorder();
    ~MessageRecorder();
    HWND hwnd() const { return m_hWnd; }
    std::vector<Posted> posted;

private:
    static LRESULT CALLBACK proc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    HWND m_hWnd = nullptr;
};

// Paints a window into a bitmap (PrintWindow) and answers its pixels, top
// row first, as 0x00RRGGBB.
std::vector<DWORD> capture(HWND hWnd, int& width, int& height);
// Saves the capture as PNG (GDI+).
bool savePng(HWND hWnd, const std::wstring& path);
// <build>\screenshots\, created when missing.
std::wstring screenshotDir();
// Distinct colours of a capture inside rc; a blank area has one.
size_t coloursIn(const std::vector<DWORD>& pixels, int width, const RECT& rc);
// True when the font has a real glyph for every character of text.
bool fontHasGlyphs(HFONT font, const std::wstring& text);

}  // namespace uitest
