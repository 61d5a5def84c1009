/*
 * Shows the stored close behaviour as two opposite options and carries out the choice once the
 * user confirms. InitWindow preselects from the preferences, clicks change only the options on
 * screen, and decide() reads them back, so nothing is stored or done before "sureBtn".
 */
#include "assistant/ui/frames/ZPExitFrame.h"

#include "assistant/base/Preferences.h"
#include "windowkit/UIButton.h"

using namespace windowkit;

void ZPExitFrame::InitWindow() {
    const bool exits = preferences::exitMode() == preferences::ExitProgram;
    if (COptionUI* o = option(exits ? L"exitOption" : L"minSizeOption"))
        o->Selected(true, false);
    if (COptionUI* o = option(exits ? L"minSizeOption" : L"exitOption"))
        o->Selected(false, false);
    if (COptionUI* o = option(L"rememboOption"))
        o->Selected(false, false);
}

// A missing exit option counts as the tray choice. Without the remember option selected, the
// stored mode stays as it was and the answer holds for this one time.
void ZPExitFrame::decide() {
    COptionUI* exitOption = option(L"exitOption");
    COptionUI* remember = option(L"rememboOption");
    const bool exits = exitOption && exitOption->IsSelected();
    if (remember && remember->IsSelected())
        preferences::setExitMode(exits ? preferences::ExitProgram : preferences::ExitToTray);
    if (exits)
        ::PostMessageW(mainWindow_, WM_CLOSE, IDOK, 0);
    else
        ::ShowWindow(mainWindow_, SW_HIDE);
    Close(IDOK);
}

void ZPExitFrame::Notify(TNotifyUI& msg) {
    const std::wstring name = msg.pSender ? msg.pSender->GetName() : std::wstring();
    if (msg.sType == L"click") {
        if (name == L"minSizeBtn" || name == L"exitBtn") {
            select(name == L"exitBtn" ? L"exitOption" : L"minSizeOption");
        } else if (name == L"rememboBtn") {
            if (COptionUI* o = option(L"rememboOption"))
                o->Selected(!o->IsSelected());
        } else if (name == L"sureBtn") {
            // Both closing branches return before the base class sees the click.
            decide();
            return;
        } else if (name == L"cancelBtn") {
            Close(IDOK);
            return;
        }
    }
    ZPPopupFrame::Notify(msg);
}
