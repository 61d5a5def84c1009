/*
 * Builds a message-box button from a MessageButton: the text length sets the width, the primary
 * flag picks the images, and the callback is stored for the box to run on a click. The box
 * recognises such a button among its controls by asking GetInterface for "Selection".
 */
#include "assistant/ui/msg/CSelectionUI.h"

#include <algorithm>

namespace msg {

namespace {

// Button width by text length in characters, the last entry for 4 and more.
const wchar_t* const kWidths[] = {L"60", L"80", L"90", L"110", L"110"};
const size_t kWidthCount = sizeof(kWidths) / sizeof(kWidths[0]);

}  // namespace

CSelectionUI::CSelectionUI(const MessageButton& button) : m_callback(button.callback), m_primary(button.primary) {
    SetText(button.text);
    // The length is the table index, capped at the last entry: two characters give 90, seven are
    // capped to index 4 and give 110.
    SetAttribute(L"width", kWidths[std::min(button.text.size(), kWidthCount - 1)]);
    SetAttribute(L"height", L"30");
    SetPadding(RECT{5, 0, 15, 0});
    SetFont(2);
    SetShowHtml(true);
    SetTextColor(0xFFFFFF);
    SetAttribute(L"align", L"center");
    if (m_primary) {
        SetNormalImage(L"file='msg/button_normal.png' source='0,0,48,22' corner='4,4,4,4'");
        SetHotImage(L"file='msg/button_hover.png' source='0,0,48,22' corner='4,4,4,4'");
        SetPushedImage(L"file='msg/button_down.png' source='0,0,48,22' corner='4,4,4,4'");
    } else {
        // The three states are 10-pixel squares side by side in one image.
        SetNormalImage(L"file='msg/msg_button_sup.png' source='0,0,10,10' corner='4,4,4,4'");
        SetHotImage(L"file='msg/msg_button_sup.png' source='10,0,20,10' corner='4,4,4,4'");
        SetPushedImage(L"file='msg/msg_button_sup.png' source='20,0,30,10' corner='4,4,4,4'");
    }
}

void* CSelectionUI::GetInterface(const std::wstring& name) {
    // Returned as void*, so a caller must cast it back to CSelectionUI* exactly, as
    // MessageBoxWindow::Notify does.
    if (name == L"Selection")
        return this;
    return CButtonUI::GetInterface(name);
}

}  // namespace msg
