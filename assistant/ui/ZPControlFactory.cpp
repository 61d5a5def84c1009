/*
 * Turns a control's class name into a new control object. Names must match exactly, case included:
 * "ZPMenuBtn", not the class name, gives a ZPButtonMenu. The caller receives a raw pointer, null
 * for an unknown name.
 */
#include "assistant/ui/ZPControlFactory.h"

#include "assistant/ui/ZPButtonEx.h"
#include "assistant/ui/ZPButtonMenu.h"
#include "assistant/ui/ZPDownloadingControl.h"
#include "assistant/ui/ZPImageControl.h"
#include "assistant/ui/ZPLabelBtnControl.h"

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
    return nullptr;
}
