#pragma once

#include <string>

#include "windowkit/UIList.h"

// One copy of a game in the multi-instance list: icon, name, "打开游戏>" and,
// on extra instances only, rename and delete buttons that show under the
// mouse. The row is the tag of its buttons and its edit, so a handler finds
// it from the control that notified.
class ZPMulGameItem : public windowkit::CListContainerElementUI {
public:
    static const int kHeight = 60;

    // Builds the content from "mulgameitem.xml"; false when it is missing.
    bool build();
    void setItem(const std::wstring& package, int index, const std::wstring& name);
    // Shows the edit with the name in it (on) or the name label (off).
    void setEditing(bool on);
    void setName(const std::wstring& name);

    const std::wstring& package() const { return package_; }
    int index() const { return index_; }
    bool editing() const { return editing_; }
    std::wstring editText() const;
    std::wstring name() const;

    void DoEvent(windowkit::TEventUI& event) override;

private:
    void showButtons(bool show);
    windowkit::CControlUI* part(const wchar_t* name) { return FindControlByName(name); }

    std::wstring package_;
    int index_ = 0;
    bool editing_ = false;
};
