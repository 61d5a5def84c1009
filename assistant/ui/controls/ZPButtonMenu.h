#pragma once

#include "windowkit/UIButton.h"

#include <string>

// The tile's button: a right press tells the main window to open the tile's
// context menu.
class ZPButtonMenu : public windowkit::CButtonUI {
public:
    ~ZPButtonMenu() override = default;
    void DoEvent(windowkit::TEventUI& event) override;

    std::wstring package() const { return m_package; }
    void setPackage(const std::wstring& package) { m_package = package; }
    int instanceIndex() const { return m_instanceIndex; }
    void setInstanceIndex(int index) { m_instanceIndex = index; }

private:
    std::wstring m_package;
    int m_instanceIndex = 0;
};
