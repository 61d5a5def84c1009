/*
 * Answers a press by posting m_buttonIndex to the main window and sets the hand cursor itself;
 * these events never reach CButtonUI, which gets the rest.
 */
#include "assistant/ui/controls/ZPButtonEx.h"

#include "assistant/ui/controls/ZPControlContext.h"

#include <cwchar>

using namespace windowkit;

void ZPButtonEx::DoEvent(TEventUI& event) {
    switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
        ZPControlContext::postToMainWindow(ZPControlContext::kTabButtonDown, static_cast<WPARAM>(m_buttonIndex), 0);
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return;
    case UIEVENT_SETCURSOR:
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return;
    default:
        CButtonUI::DoEvent(event);
    }
}

void ZPButtonEx::SetAttribute(const std::wstring& name, const std::wstring& value) {
    // Text that does not start with a number gives 0, the same as the default index.
    if (name == L"buttonIndex")
        m_buttonIndex = static_cast<int>(wcstol(value.c_str(), nullptr, 10));
    else
        CButtonUI::SetAttribute(name, value);
}
