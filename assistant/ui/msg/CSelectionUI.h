#pragma once

#include "assistant/ui/msg/MessageButton.h"
#include "windowkit/UIButton.h"

namespace msg {

// A message-box button: sized by its text's length, blue or grey, and holding
// its callback.
class CSelectionUI : public windowkit::CButtonUI {
public:
    explicit CSelectionUI(const MessageButton& button);

    // "Selection" answers this button.
    void* GetInterface(const std::wstring& name) override;

    const std::function<void()>& callback() const { return m_callback; }
    bool isPrimary() const { return m_primary; }

private:
    std::function<void()> m_callback;
    bool m_primary;
};

}  // namespace msg
