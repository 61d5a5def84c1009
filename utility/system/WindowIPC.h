#pragma once

#include <windows.h>

#include <string>

namespace utility {

class IWindowIPCHandle;

// A named window-message channel between processes. The receiving side is a
// hidden message-only window named after the channel; the sending side finds
// it by that name. Only application messages (WM_USER and above) are
// delivered.
class WindowIPC {
public:
    WindowIPC() = default;
    ~WindowIPC();
    WindowIPC(const WindowIPC&) = delete;
    WindowIPC& operator=(const WindowIPC&) = delete;

    // Receiving side. receiver is not owned and must outlive the channel.
    bool create(const std::wstring& name, IWindowIPCHandle* receiver);
    // Lets msg reach the channel from less privileged processes (an
    // elevated receiver otherwise drops their messages). Only msg passes.
    bool allowMessage(unsigned msg);

    // Sending side: finds the channel created by another process.
    bool open(const std::wstring& name);
    void post(unsigned msg, unsigned wParam, long lParam);

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;  // receiving side, owned
    HWND target_ = nullptr;  // sending side, the other process's window
    IWindowIPCHandle* receiver_ = nullptr;
};

}  // namespace utility
