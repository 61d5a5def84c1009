/*
 * Forwards shared requests of the main window's parts to its controls, player model and notice; a
 * control missing from the skin is skipped.
 */
#include "assistant/ui/main/FrameContext.h"

#include "assistant/emulator/ZPPlayerModel.h"
#include "windowkit/UIControl.h"

void FrameContext::setVisible(const wchar_t* name, bool visible) const {
    if (windowkit::CControlUI* c = control(name))
        c->SetVisible(visible);
}

bool FrameContext::playerReady() const {
    return player_.playerReady();
}

void FrameContext::tell(const std::wstring& text) const {
    notice_(text, L"提示", nullptr);
}

void FrameContext::tellPlayerNotReady() const {
    tell(L"请等待模拟器安装完成！");
}
