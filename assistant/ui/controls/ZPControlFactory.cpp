/*
 * Compares an element name with a fixed list and returns a new control, keeping no reference to
 * it. A further control class needs its own branch here before layouts can name it.
 */
#include "assistant/ui/controls/ZPControlFactory.h"

#include "assistant/ui/controls/ZPButtonEx.h"
#include "assistant/ui/controls/ZPButtonMenu.h"
#include "assistant/ui/controls/ZPDownloadingControl.h"
#include "assistant/ui/controls/ZPImageControl.h"
#include "assistant/ui/controls/ZPLabelBtnControl.h"

windowkit::CControlUI* ZPControlFactory::createControl(const std::wstring& className) {
    if (className == L"ZPMenuBtn")
        return new ZPButtonMenu;
    if (className == L"ZPImageControl")
        return new ZPImageControl;
    if (className == L"ZPButtonEx")
        return new ZPButtonEx;
    if (className == L"ZPLabelBtnControl")
        return new ZPLabelBtnControl;
    if (className == L"ZPDownloadingControl")
        return new ZPDownloadingControl;
    // Null tells the caller that the name is not one of these controls.
    return nullptr;
}
