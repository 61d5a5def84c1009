/*
 * Posts a right press to the main window with this control's address, which must still be valid
 * when the queued message is handled.
 */
#include "assistant/ui/controls/ZPButtonMenu.h"

#include "assistant/ui/controls/ZPControlContext.h"

using namespace windowkit;

void ZPButtonMenu::DoEvent(TEventUI& event) {
    if (event.Type == UIEVENT_RBUTTONDOWN) {
        ZPControlContext::postToMainWindow(ZPControlContext::kMenuButtonRightDown, reinterpret_cast<WPARAM>(this),
                                           event.lParam);
        return;
    }
    CButtonUI::DoEvent(event);
}
