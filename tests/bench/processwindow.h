#pragma once

// Finding a benchmarked program's window, shared by the start-up watchers.
#include <windows.h>

#include <string.h>

struct WindowSearch {
    DWORD processId;
    const wchar_t* className;
    HWND found;
};

// An enumeration callback needs the system's calling convention, which a
// lambda lacks on i686.
inline BOOL CALLBACK matchWindow(HWND hWnd, LPARAM param) {
    auto* s = reinterpret_cast<WindowSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(hWnd, &owner);
    wchar_t name[128] = {};
    GetClassNameW(hWnd, name, 128);
    if (owner == s->processId && wcscmp(name, s->className) == 0 && IsWindowVisible(hWnd)) {
        s->found = hWnd;
        return FALSE;
    }
    return TRUE;
}

// The visible top-level window of class className that the process owns;
// null when there is none (yet).
inline HWND visibleWindowOf(DWORD processId, const wchar_t* className) {
    WindowSearch search{processId, className, nullptr};
    EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}
