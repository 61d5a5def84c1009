/*
 * Stores the instance, resource folder, archive reader and control factory through static calls,
 * so the settings belong to no single window and no ZPSkin object is needed.
 */
#include "assistant/ui/ZPSkin.h"

#include "assistant/ui/controls/ZPControlFactory.h"
#include "utility/system/ufile.h"
#include "windowkit/UIManager.h"
#include "windowkit/UIZipResource.h"

using namespace windowkit;

void ZPSkin::init(HINSTANCE instance) {
    CPaintManagerUI::SetInstance(instance);
    CPaintManagerUI::SetResourcePath(utility::ufile::applicationDir() + L"assistant_skin");
    CZipResource::Register();
    CPaintManagerUI::SetControlFactory(&ZPControlFactory::createControl);
}
