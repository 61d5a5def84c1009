#pragma once

#include "assistant/ui/msg/MessageButton.h"

#include <functional>
#include <string>

namespace msg {

// A message box as its users see it. The box deletes itself when its window
// is gone; users never delete it.
class IMessageBox {
public:
    // Accepted and ignored: the layout has no icon.
    virtual void setIcon(const std::wstring& icon) = 0;
    virtual void setTitle(const std::wstring& title) = 0;
    // Centred, wrapped; the text is also the box's identity while it is open.
    virtual void setText(const std::wstring& text) = 0;
    // Run when the close button is clicked.
    virtual void setCloseCallback(std::function<void()> callback) = 0;
    // Buttons stay centred in the order they are added.
    virtual void addButton(const MessageButton& button) = 0;

protected:
    ~IMessageBox() = default;
};

}  // namespace msg
