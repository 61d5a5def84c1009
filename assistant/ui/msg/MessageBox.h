#pragma once

#include "assistant/ui/msg/IMessageBox.h"

#include <windows.h>

#include <functional>
#include <string>

namespace msg {

extern const wchar_t kMessageBoxSkin[];  // "msg/xml_messagebox.xml"

// A box owned by owner, centred and shown with the focus; null when its
// window could not be made.
IMessageBox* createMessageBox(HWND owner, const std::wstring& skinFile);

// Every question and notice. Returns at once; the answer comes through the
// callbacks later, on the main thread. A text already on screen in an open
// box is not shown again.
void showMessageBox(HWND owner, const std::wstring& text, const std::wstring& title, const MessageButton& button);
void showMessageBox(HWND owner, const std::wstring& text, const std::wstring& title, const MessageButton& first,
                    const MessageButton& second);
void showMessageBox(HWND owner, const std::wstring& text, const std::wstring& title, const MessageButton& button,
                    std::function<void()> closeCallback);

}  // namespace msg
