#pragma once

#include <functional>
#include <string>

#include "windowkit/WindowImplBase.h"

namespace windowkit {
class CControlUI;
class COptionUI;
}

// What the assistant's small windows share: their skin archive, their class
// style, and a final callback that tells the holder the window is gone. A
// window created through open() deletes itself when closed.
class ZPPopupFrame : public windowkit::WindowImplBase {
public:
    // Creates the window owned by owner with a window text, centres it, sets
    // the program icon and the final callback; false when it could not be
    // made (the object is then the caller's to delete).
    bool open(HWND owner, const wchar_t* title, std::function<void()> finalCallback);

    windowkit::CControlUI* control(const wchar_t* name);
    windowkit::COptionUI* option(const wchar_t* name);
    // Selects an option as a click would, with its "selectchanged" (not
    // "click") notification.
    void select(const wchar_t* name);
    std::wstring text(const wchar_t* name);
    void setText(const wchar_t* name, const std::wstring& text);

protected:
    UINT GetClassStyle() const override { return CS_HREDRAW | CS_VREDRAW; }
    windowkit::UILIB_RESOURCETYPE GetResourceType() const override { return windowkit::UILIB_ZIPRESOURCE; }
    LPCWSTR GetResourceID() const override { return MAKEINTRESOURCEW(129); }
    void OnFinalMessage(HWND hWnd) override;

private:
    std::function<void()> finalCallback_;
    bool created_ = false;
};
