#pragma once

#include "windowkit/UIButton.h"

// The page tab button: a press posts its index to the main window instead of
// pushing the button, and the pointer is a hand.
class ZPButtonEx : public windowkit::CButtonUI {
public:
    ~ZPButtonEx() override = default;
    void DoEvent(windowkit::TEventUI& event) override;
    // "buttonIndex" is decimal; everything else is the button's.
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;

    int buttonIndex() const { return m_buttonIndex; }

private:
    int m_buttonIndex = 0;
};
