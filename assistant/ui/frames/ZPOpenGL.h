#pragma once

#include <string>

// What the OpenGL driver says of itself; each string empty when unknown.
struct ZPOpenGL {
    std::string vendor;
    std::string renderer;
    std::string version;
};

// Asks the driver through a rendering context on a hidden window. Longer
// strings than 255 characters are cut there.
ZPOpenGL getOpenGLInfo();
