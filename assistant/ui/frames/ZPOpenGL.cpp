#include "assistant/ui/frames/ZPOpenGL.h"

#include <windows.h>
#include <GL/gl.h>

#include "utility/log/logger.h"

using utility::logger;

namespace {

const size_t kMaxLength = 255;

std::string glString(GLenum name) {
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    if (!text)
        return std::string();
    std::string value(text);
    if (value.size() > kMaxLength)
        value.resize(kMaxLength);
    return value;
}

}  // namespace

ZPOpenGL getOpenGLInfo() {
    ZPOpenGL info;
    HWND window = CreateWindowExW(0, L"BUTTON", L"", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 110, 110,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window) {
        logger::doLog(logger::kError, L"ZPOpenGL window not created, error = %d", static_cast<int>(GetLastError()));
        return info;
    }
    if (HDC dc = GetDC(window)) {
        PIXELFORMATDESCRIPTOR format{};
        format.nSize = sizeof(format);
        format.nVersion = 1;
        format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        format.iPixelType = PFD_TYPE_RGBA;
        format.cColorBits = 24;
        format.cDepthBits = 32;
        format.iLayerType = PFD_MAIN_PLANE;
        const int chosen = ChoosePixelFormat(dc, &format);
        if (chosen)
            SetPixelFormat(dc, chosen, &format);
        // Without a driver there is no context and the strings stay empty.
        if (HGLRC context = wglCreateContext(dc)) {
            if (wglMakeCurrent(dc, context)) {
                info.vendor = glString(GL_VENDOR);
                info.renderer = glString(GL_RENDERER);
                info.version = glString(GL_VERSION);
                wglMakeCurrent(nullptr, nullptr);
            }
            wglDeleteContext(context);
        } else {
            logger::doLog(logger::kError, L"ZPOpenGL no rendering context, error = %d",
                          static_cast<int>(GetLastError()));
        }
        ReleaseDC(window, dc);
    }
    DestroyWindow(window);
    return info;
}
