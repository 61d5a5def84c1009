/*
 * Shows one copy of a game as a list row and switches it between a name label and an edit. build()
 * has to succeed first, then setItem() gives the row its identity and tags. The label holds the
 * current name: setEditing() copies it into the edit, and the label changes only through
 * setName(). DoEvent() shows or hides the buttons as the mouse moves, depending on editing_ and
 * index_.
 */
#include "assistant/ui/rows/ZPMulGameItem.h"

#include "assistant/emulator/IconCache.h"
#include "assistant/ui/controls/ZPImageControl.h"
#include "utility/log/logger.h"
#include "windowkit/UIDlgBuilder.h"

using utility::logger;
using windowkit::CControlUI;

bool ZPMulGameItem::build() {
    windowkit::CDialogBuilder builder;
    if (!builder.Create(L"mulgameitem.xml", nullptr, nullptr, this)) {
        logger::doLog(logger::kError, L"mulgameitem.xml not built");
        return false;
    }
    SetFixedHeight(kHeight);
    // Every control the other methods use is checked here once, because they dereference part()
    // without a test. A control newly used there belongs in this list too.
    for (const wchar_t* name : {L"mulstartGameBtn", L"mulEditBtn", L"mulDelBtn", L"mulNameEdit", L"gameNameLabel",
                                L"mulNameEditBg", L"gameIconControl"}) {
        if (!part(name))
            return false;
    }
    return true;
}

void ZPMulGameItem::setItem(const std::wstring& package, int index, const std::wstring& name) {
    package_ = package;
    index_ = index;
    // The icon only from the cache: the main instance's tile fetched it.
    if (IconCache::instance().getImage(package))
        static_cast<ZPImageControl*>(part(L"gameIconControl"))->setImage(std::wstring(), package);
    for (const wchar_t* control : {L"mulstartGameBtn", L"mulEditBtn", L"mulDelBtn", L"mulNameEdit"})
        part(control)->SetTag(reinterpret_cast<UINT_PTR>(this));
    setName(name);
}

void ZPMulGameItem::setName(const std::wstring& name) {
    part(L"gameNameLabel")->SetText(name);
}

std::wstring ZPMulGameItem::name() const {
    return const_cast<ZPMulGameItem*>(this)->part(L"gameNameLabel")->GetText();
}

std::wstring ZPMulGameItem::editText() const {
    return const_cast<ZPMulGameItem*>(this)->part(L"mulNameEdit")->GetText();
}

void ZPMulGameItem::showButtons(bool show) {
    part(L"mulEditBtn")->SetVisible(show);
    part(L"mulDelBtn")->SetVisible(show);
}

// The buttons are hidden in both directions; after editing ends, the next mouse move over an extra
// copy shows them again.
void ZPMulGameItem::setEditing(bool on) {
    showButtons(false);
    part(L"gameNameLabel")->SetVisible(!on);
    part(L"mulNameEdit")->SetVisible(on);
    part(L"mulNameEditBg")->SetVisible(on);
    editing_ = on;
    if (on) {
        CControlUI* edit = part(L"mulNameEdit");
        // The hidden label still holds its text, so name() works here.
        edit->SetText(name());
        edit->SetFocus();
    }
}

void ZPMulGameItem::DoEvent(windowkit::TEventUI& event) {
    switch (event.Type) {
    case windowkit::UIEVENT_MOUSEMOVE:
        // The main instance's copy can be neither renamed nor deleted.
        if (!editing_ && index_ != 0)
            showButtons(true);
        return;
    case windowkit::UIEVENT_MOUSELEAVE:
        // A leave event whose point is still inside the row, such as one over a button of the row,
        // keeps the buttons visible.
        if (!editing_ && !PtInRect(&GetPos(), event.ptMouse))
            showButtons(false);
        return;
    case windowkit::UIEVENT_BUTTONDOWN:
    case windowkit::UIEVENT_RBUTTONDOWN:
        return;  // a click does not select the row
    default:
        CListContainerElementUI::DoEvent(event);
    }
}
