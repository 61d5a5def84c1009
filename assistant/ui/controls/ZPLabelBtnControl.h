#pragma once

#include "windowkit/UIContainer.h"

#include <functional>
#include <string>

namespace windowkit {
class CButtonUI;
class CLabelUI;
}

// The tile's name label, swapped for a start button while the mouse is over
// an active tile (state 0 or 3). Its children come from "labelbtn.xml".
class ZPLabelBtnControl : public windowkit::CHorizontalLayoutUI {
public:
    ZPLabelBtnControl();
    ~ZPLabelBtnControl() override = default;
    void DoEvent(windowkit::TEventUI& event) override;

    void setClickCallback(std::function<void()> callback) { m_clickCallback = std::move(callback); }
    int state() const { return m_state; }
    void setState(int state) { m_state = state; }
    std::wstring package() const { return m_package; }
    void setPackage(const std::wstring& package) { m_package = package; }

    windowkit::CLabelUI* nameLabel() const { return m_nameLabel; }
    windowkit::CButtonUI* startButton() const { return m_startButton; }

private:
    bool isActive() const { return m_state == 0 || m_state == 3; }
    void showName(bool show);
    void runClickCallback();

    std::function<void()> m_clickCallback;
    windowkit::CLabelUI* m_nameLabel = nullptr;
    windowkit::CButtonUI* m_startButton = nullptr;
    int m_state = 0;
    std::wstring m_package;
};
