/*
 * Builds a tile's caption from a layout and swaps its name label for a start button while the
 * pointer is over an active tile. showName keeps the two opposite, and presses run the click
 * callback.
 */
#include "assistant/ui/controls/ZPLabelBtnControl.h"

#include "assistant/ui/controls/ZPControlContext.h"
#include "windowkit/UIButton.h"
#include "windowkit/UIDlgBuilder.h"

#include "utility/log/logger.h"

using namespace windowkit;

ZPLabelBtnControl::ZPLabelBtnControl() {
    CDialogBuilder builder;
    if (!builder.Create(L"labelbtn.xml", nullptr, nullptr, this)) {
        utility::logger::doLog(utility::logger::kError, L"ZPLabelBtnControl: labelbtn.xml not built");
        return;
    }
    // The casts are unchecked, so the layout must give these names to a label and a button.
    m_nameLabel = static_cast<CLabelUI*>(FindControlByName(L"labelGameName"));
    m_startButton = static_cast<CButtonUI*>(FindControlByName(L"gameStartBtn"));
    // The main window finds the tile's package through the clicked button.
    if (m_startButton)
        m_startButton->SetTag(reinterpret_cast<UINT_PTR>(this));
}

void ZPLabelBtnControl::showName(bool show) {
    if (m_nameLabel)
        m_nameLabel->SetVisible(show);
    if (m_startButton)
        m_startButton->SetVisible(!show);
}

void ZPLabelBtnControl::runClickCallback() {
    if (m_clickCallback)
        m_clickCallback();
}

void ZPLabelBtnControl::DoEvent(TEventUI& event) {
    switch (event.Type) {
    case UIEVENT_MOUSEMOVE:
        // While a popup menu is open, moving over the tile does not bring up the start button.
        if (isActive() && !ZPControlContext::isPopupMenuOpen())
            showName(false);
        return;
    case UIEVENT_MOUSELEAVE:
        // Leaving for the start button keeps it.
        if (!PtInRect(&m_rcItem, event.ptMouse))
            showName(true);
        return;
    case UIEVENT_BUTTONDOWN:
        if (isActive())
            runClickCallback();
        return;
    // The name returns first, then the callback runs, and the message is posted last, so the
    // callback is done before the main window handles it. An inactive tile skips the callback but
    // still posts.
    case UIEVENT_RBUTTONDOWN:
        showName(true);
        if (isActive())
            runClickCallback();
        ZPControlContext::postToMainWindow(ZPControlContext::kLabelButtonRightDown, reinterpret_cast<WPARAM>(this),
                                           event.lParam);
        return;
    default:
        CHorizontalLayoutUI::DoEvent(event);
    }
}
