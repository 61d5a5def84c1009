/*
 * Carries numbered messages with two small values from one process to a receiver object in
 * another. The receiving side registers a window class and creates a window whose user data points
 * back to its WindowIPC; the sending side looks that window up by class and name, then posts to
 * it. Posted messages reach windowProc only while the thread that called create runs a message
 * loop.
 */
#include "utility/system/WindowIPC.h"

#include "utility/log/logger.h"
#include "utility/system/IWindowIPCHandle.h"
#include "utility/system/usystem.h"

namespace utility {

namespace {

const wchar_t kClassName[] = L"ZPWindowIPC";

HINSTANCE thisModule() {
    HMODULE module = nullptr;
    // Finds the module that holds this function, be it a DLL or the program. The reference count
    // stays as it was, so nothing has to be released.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&thisModule), &module);
    return module;
}

}  // namespace

WindowIPC::~WindowIPC() {
    if (window_)
        DestroyWindow(window_);
}

bool WindowIPC::create(const std::wstring& name, IWindowIPCHandle* receiver) {
    HINSTANCE module = thisModule();
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = windowProc;
    wc.hInstance = module;
    wc.lpszClassName = kClassName;
    // A second channel in the same module finds the class already registered, which is no error.
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        logger::doLog(logger::kError, L"WindowIPC register class failed, last error = %d", GetLastError());
        return false;
    }
    // Set before the window exists, because windowProc already runs during CreateWindowExW.
    receiver_ = receiver;
    window_ = CreateWindowExW(0, kClassName, name.c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module, this);
    if (!window_) {
        logger::doLog(logger::kError, L"WindowIPC create window failed, last error = %d", GetLastError());
        return false;
    }
    return true;
}

bool WindowIPC::allowMessage(unsigned msg) {
    return usystem::allowMessage(window_, msg);
}

bool WindowIPC::open(const std::wstring& name) {
    target_ = FindWindowExW(HWND_MESSAGE, nullptr, kClassName, name.c_str());
    return target_ != nullptr;
}

void WindowIPC::post(unsigned msg, unsigned wParam, long lParam) {
    if (!target_ || !PostMessageW(target_, msg, wParam, lParam))
        logger::doLog(logger::kError, L"WindowIPC post %d failed, last error = %d", msg, GetLastError());
}

LRESULT CALLBACK WindowIPC::windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<WindowIPC*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Messages outside WM_USER to 0xBFFF, and those that come before the user data is set, get the
    // default handling. WM_NCCREATE needs it too, or creation would stop.
    if (self && self->receiver_ && msg >= WM_USER && msg <= 0xBFFF) {
        return self->receiver_->onHandleWindowIPC(msg, static_cast<unsigned>(wParam),
                                                  static_cast<long>(lParam));
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace utility
