#pragma once

#include <windows.h>

#include <string>

#include "assistant/ui/tiles/ZPGameItemContainer.h"
#include "windowkit/UIManager.h"

class ZPPlayerModel;

// What the parts of the main window share: its controls by name, the
// emulator task model and the window's notice (which tests may replace after
// the window was made, so it is held by reference).
class FrameContext {
public:
    FrameContext(windowkit::CPaintManagerUI& manager, ZPPlayerModel& player, const ZPNotice& notice)
        : manager_(manager), player_(player), notice_(notice) {}

    windowkit::CPaintManagerUI& manager() const { return manager_; }
    HWND window() const { return manager_.GetPaintWindow(); }
    windowkit::CControlUI* control(const wchar_t* name) const { return manager_.FindControl(name); }
    void setVisible(const wchar_t* name, bool visible) const;

    ZPPlayerModel& player() const { return player_; }
    bool playerReady() const;

    // A notice titled "提示" with nothing to do on confirmation.
    void tell(const std::wstring& text) const;
    void tellPlayerNotReady() const;

private:
    windowkit::CPaintManagerUI& manager_;
    ZPPlayerModel& player_;
    const ZPNotice& notice_;
};
