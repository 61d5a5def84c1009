/*
 * Builds the two stock buttons; their labels are written as character codes, so the source file's
 * encoding cannot change them.
 */
#include "assistant/ui/msg/MessageButton.h"

namespace msg {

MessageButton okButton(std::function<void()> callback) {
    return MessageButton{L"\x786E\x5B9A", std::move(callback), true};  // "确定"
}

MessageButton cancelButton(std::function<void()> callback) {
    return MessageButton{L"\x53D6\x6D88", std::move(callback), false};  // "取消"
}

}  // namespace msg
