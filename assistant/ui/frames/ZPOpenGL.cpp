/*
 * Reads the vendor, renderer and version strings of the OpenGL driver, which answers only while a
 * rendering context is current. The functions are therefore looked up at run time, a throwaway
 * window supplies the device context, and everything is undone in reverse order once the strings
 * are copied. A failure at any stage is logged or leaves strings empty; the caller gets a ZPOpenGL
 * either way.
 */
#include "assistant/ui/frames/ZPOpenGL.h"

#include <windows.h>
#include <GL/gl.h>

#include "utility/log/logger.h"
#include "utility/system/ScopedWin.h"
#include "utility/system/usystem.h"

using utility::logger;

namespace {

const size_t kMaxLength = 255;

typedef HGLRC(WINAPI* CreateContextFn)(HDC);
typedef BOOL(WINAPI* MakeCurrentFn)(HDC, HGLRC);
typedef BOOL(WINAPI* DeleteContextFn)(HGLRC);
typedef const GLubyte*(WINAPI* GetStringFn)(GLenum);

// The OpenGL library is loaded only while this window asks the driver: held
// for the whole run it would cost every user its memory for one rarely opened
// window.
struct OpenGL {
    // Must stay the first member: members are initialised in the order of declaration, and the
    // lookups below use the module.
    utility::ScopedModule module{utility::usystem::loadSystemLibrary(L"opengl32.dll")};
    CreateContextFn createContext = utility::usystem::procAddress<CreateContextFn>(module.get(), "wglCreateContext");
    MakeCurrentFn makeCurrent = utility::usystem::procAddress<MakeCurrentFn>(module.get(), "wglMakeCurrent");
    DeleteContextFn deleteContext = utility::usystem::procAddress<DeleteContextFn>(module.get(), "wglDeleteContext");
    GetStringFn getString = utility::usystem::procAddress<GetStringFn>(module.get(), "glGetString");

    bool loaded() const { return createContext && makeCurrent && deleteContext && getString; }
};

// Copies the text, since the pointer belongs to the driver and is not to be relied on after the
// context is gone. A null answer becomes an empty string.
std::string glString(const OpenGL& gl, GLenum name) {
    const auto* text = reinterpret_cast<const char*>(gl.getString(name));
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
    const OpenGL gl;
    if (!gl.loaded()) {
        logger::doLog(logger::kError, L"ZPOpenGL library not loaded, error = %d", static_cast<int>(GetLastError()));
        return info;
    }
    // "BUTTON" is a window class of the system, so none has to be registered. Without WS_VISIBLE
    // the window stays off the screen.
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
        // Zero means no match. The context is still tried then, and its failure is what gets
        // logged.
        const int chosen = ChoosePixelFormat(dc, &format);
        if (chosen)
            SetPixelFormat(dc, chosen, &format);
        // Without a driver there is no context and the strings stay empty.
        if (HGLRC context = gl.createContext(dc)) {
            if (gl.makeCurrent(dc, context)) {
                info.vendor = glString(gl, GL_VENDOR);
                info.renderer = glString(gl, GL_RENDERER);
                info.version = glString(gl, GL_VERSION);
                // The context is released from this thread before it is deleted, and the device
                // context goes back before its window is destroyed.
                gl.makeCurrent(nullptr, nullptr);
            }
            gl.deleteContext(context);
        } else {
            logger::doLog(logger::kError, L"ZPOpenGL no rendering context, error = %d",
                          static_cast<int>(GetLastError()));
        }
        ReleaseDC(window, dc);
    }
    DestroyWindow(window);
    return info;
}
