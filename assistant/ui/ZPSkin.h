#pragma once

#include <windows.h>

// The assistant's skin: the zip archive in the program's resources, the
// "assistant_skin" folder beside the program when it is missing, and the
// assistant's own controls.
class ZPSkin {
public:
    static constexpr WORD kResourceId = 129;

    // Before the first window: hands the instance to the kit, sets the
    // resource folder, the archive reader and the control factory.
    static void init(HINSTANCE instance);
};
