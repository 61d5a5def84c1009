#pragma once

// Finding a benchmarked program's window, shared by the start-up watchers.
#include <windows.h>

#include <string.h>

// The visible top-level window of class className that the process owns;
// null when there is none (yet).
inline HWND visibleWindowOf(DWORD processId, const wchar_t* className) {
    struct Search {
        DWORD processId;
        const wchar_t* className;
        HWND found;
    } search{processId, className, nullptr};
    EnumWindows(
        [](HWND hWnd, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(hWnd, &owner);
            wchar_t name[128] = {};
            GetClassNameW(hWnd, name, 128);
            if (owner == s->processId && wcscmp(name, s->className) == 0 && IsWindowVisible(hWnd)) {
                s->found = hWnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}
