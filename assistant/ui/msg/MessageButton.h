#pragma once

#include <functional>
#include <string>

namespace msg {

// One button of a message box. A primary button is blue, a secondary grey.
struct MessageButton {
    std::wstring text;
    std::function<void()> callback;  // may be empty
    bool primary = false;
};

// "确定", primary.
MessageButton okButton(std::function<void()> callback);
// "取消", secondary.
MessageButton cancelButton(std::function<void()> callback);

}  // namespace msg
