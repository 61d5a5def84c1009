/*
 * Shows the stored settings when the window opens and writes a changed one back during the click
 * that changes it. The start setting is derived by inverting the option's present state, so
 * storing has to come before the option flips; the exit setting follows from the name of the
 * clicked control.
 */
#include "assistant/ui/frames/ZPSetupFrame.h"

#include "assistant/base/Preferences.h"
#include "windowkit/UIButton.h"

using namespace windowkit;

void ZPSetupFrame::InitWindow() {
    if (COptionUI* o = option(L"startwithpcOpton"))
        o->Selected(preferences::startWithPc(), false);
    // Nothing stored yet ("ask") shows the tray choice, the default answer.
    const bool exits = preferences::exitMode() == preferences::ExitProgram;
    if (COptionUI* o = option(exits ? L"exitOption" : L"minSizeOption"))
        o->Selected(true, false);
    if (COptionUI* o = option(exits ? L"minSizeOption" : L"exitOption"))
        o->Selected(false, false);
}

// Called before the option changes its state.
void ZPSetupFrame::storeStartWithPc() {
    COptionUI* o = option(L"startwithpcOpton");
    const bool on = !(o && o->IsSelected());
    preferences::setStartWithPc(on);
    preferences::setAutoRun(on);
}

void ZPSetupFrame::Notify(TNotifyUI& msg) {
    const std::wstring name = msg.pSender ? msg.pSender->GetName() : std::wstring();
    if (msg.sType == L"click") {
        if (name == L"startwithpcOpton") {
            storeStartWithPc();
        } else if (name == L"startWithpcBtn") {
            // The button does not flip the option by itself, so this branch does it, after
            // storing. The other way round, the old value would be stored again.
            storeStartWithPc();
            if (COptionUI* o = option(L"startwithpcOpton"))
                o->Selected(!o->IsSelected());
        } else if (name == L"minSizeOption" || name == L"exitOption") {
            preferences::setExitMode(name == L"exitOption" ? preferences::ExitProgram : preferences::ExitToTray);
        } else if (name == L"minSizeBtn" || name == L"exitBtn") {
            const bool exits = name == L"exitBtn";
            select(exits ? L"exitOption" : L"minSizeOption");
            // select() raises "selectchanged", which is not handled here, so the mode is stored
            // explicitly.
            preferences::setExitMode(exits ? preferences::ExitProgram : preferences::ExitToTray);
        }
    }
    ZPPopupFrame::Notify(msg);
}
