#pragma once

#include "assistant/ui/frames/ZPPopupFrame.h"

// The about window: the version and a link to the users' forum.
class ZPAboutFrame : public ZPPopupFrame {
public:
    explicit ZPAboutFrame(std::function<bool(const std::wstring& url)> openUrl) : openUrl_(std::move(openUrl)) {}

    void Notify(windowkit::TNotifyUI& msg) override;

protected:
    LPCWSTR GetWindowClassName() const override { return L"assistantaboutframe"; }
    std::wstring GetSkinFile() override { return L"xml_about.xml"; }
    void InitWindow() override;

private:
    std::function<bool(const std::wstring& url)> openUrl_;
};
