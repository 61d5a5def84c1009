#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Window helpers for tests of any program's windows: a recorder for posted
// messages and screenshots with their checks.
namespace uitest {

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
// row first, as 0x00RRGGBB. fromScreen copies the window's area of the
// screen instead, with its native child windows (edits) drawn in; the
// window must be on top.
std::vector<DWORD> capture(HWND hWnd, int& width, int& height, bool fromScreen = false);
// Saves the capture as PNG (GDI+).
bool savePng(HWND hWnd, const std::wstring& path, bool fromScreen = false);
// True when the font has a real glyph for every character of text.
bool fontHasGlyphs(HFONT font, const std::wstring& text);

// <build>\\screenshots\\, created when missing.
std::wstring screenshotDir();

// Distinct colours inside rc of a capture; a blank area has one.
size_t coloursIn(const std::vector<DWORD>& pixels, int width, const RECT& rc);
// Pixels of the colour inside rc of a capture.
size_t pixelsOf(const std::vector<DWORD>& pixels, int width, const RECT& rc, DWORD colour);

}  // namespace uitest
