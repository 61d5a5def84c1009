/*
 * Ties a window handle to a C++ object. Create registers the class if needed and passes the object
 * to CreateWindowExW; WndProc stores it in the window's user data at WM_NCCREATE and from then on
 * forwards messages to the virtual HandleMessage. WM_NCDESTROY cuts the tie and ends with
 * OnFinalMessage, the place where a derived class may delete itself.
 */
#include "windowkit/WindowWnd.h"

#include "windowkit/UIResource.h"

#include "utility/log/logger.h"

using utility::logger;

namespace windowkit {

bool CWindowWnd::RegisterWindowClass() {
    HINSTANCE instance = CResourceManager::GetInstance();
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(existing);
    // Windows of the same class share one registration, so a second Create stops here.
    if (GetClassInfoExW(instance, GetWindowClassName(), &existing))
        return true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = GetClassStyle();
    wc.lpfnWndProc = &CWindowWnd::WndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = GetWindowClassName();
    // Another thread may register the class between the check above and this call; that counts as
    // success.
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        logger::doLog(logger::kError, L"window class %s not registered, error %u", GetWindowClassName(), GetLastError());
        return false;
    }
    return true;
}

HWND CWindowWnd::Create(HWND hwndParent, LPCWSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x, int y, int cx,
                        int cy, HMENU hMenu) {
    if (!RegisterWindowClass())
        return nullptr;
    // The last argument reaches WndProc as lpCreateParams. WM_CREATE runs inside this call, and
    // m_hWnd is already set by then through WndProc.
    m_hWnd = CreateWindowExW(dwExStyle, GetWindowClassName(), pstrName, dwStyle, x, y, cx, cy, hwndParent, hMenu,
                             CResourceManager::GetInstance(), this);
    if (!m_hWnd)
        logger::doLog(logger::kError, L"window %s not created, error %u", GetWindowClassName(), GetLastError());
    return m_hWnd;
}

HWND CWindowWnd::Create(HWND hwndParent, LPCWSTR pstrName, DWORD dwStyle, DWORD dwExStyle, const RECT& rc,
                        HMENU hMenu) {
    // Turns edges into a size: {100, 50, 500, 350} becomes position 100, 50 and size 400 x 300.
    return Create(hwndParent, pstrName, dwStyle, dwExStyle, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                  hMenu);
}

void CWindowWnd::ShowWindow(bool bShow, bool bTakeFocus) {
    if (m_hWnd)
        ::ShowWindow(m_hWnd, bShow ? (bTakeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

void CWindowWnd::Close(UINT nRet) {
    if (m_hWnd)
        ::PostMessageW(m_hWnd, WM_CLOSE, nRet, 0);
}

// Centres over the owner, or over the work area of the nearest monitor. An owner spanning x 100 to
// 900 and a window 400 wide give x = (100 + 900 - 400) / 2 = 300.
void CWindowWnd::CenterWindow() {
    if (!m_hWnd)
        return;
    RECT rc{};
    GetWindowRect(m_hWnd, &rc);
    RECT area{};
    HWND owner = GetWindow(m_hWnd, GW_OWNER);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &info);
    // A hidden or minimised owner has no useful place on the screen to centre on.
    if (owner && IsWindowVisible(owner) && !IsIconic(owner))
        GetWindowRect(owner, &area);
    else
        area = info.rcWork;
    const int w = rc.right - rc.left;
    const int h = rc.bottom - rc.top;
    int x = (area.left + area.right - w) / 2;
    int y = (area.top + area.bottom - h) / 2;
    // Keep the window on the monitor's work area.
    if (x < info.rcWork.left) x = info.rcWork.left;
    if (y < info.rcWork.top) y = info.rcWork.top;
    if (x + w > info.rcWork.right) x = info.rcWork.right - w;
    if (y + h > info.rcWork.bottom) y = info.rcWork.bottom - h;
    SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWindowWnd::SetIcon(UINT nRes) {
    HINSTANCE instance = CResourceManager::GetInstance();
    // LR_SHARED leaves the icons to the system, so they must not be destroyed here.
    auto load = [&](int size) {
        return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(nRes), IMAGE_ICON, size, size, LR_DEFAULTCOLOR | LR_SHARED));
    };
    HICON big = load(GetSystemMetrics(SM_CXICON));
    HICON small = load(GetSystemMetrics(SM_CXSMICON));
    if (!big || !small)
        logger::doLog(logger::kError, L"icon %u not loaded, error %u", nRes, GetLastError());
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

LRESULT CWindowWnd::SendMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return ::SendMessageW(m_hWnd, uMsg, wParam, lParam);
}

// The result tells whether the message was queued, not what the handler answered.
LRESULT CWindowWnd::PostMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return ::PostMessageW(m_hWnd, uMsg, wParam, lParam);
}

LRESULT CWindowWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(m_hWnd, uMsg, wParam, lParam);
}

void CWindowWnd::OnFinalMessage(HWND) {}

LRESULT CALLBACK CWindowWnd::WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    CWindowWnd* self = nullptr;
    if (uMsg == WM_NCCREATE) {
        auto* create = reinterpret_cast<LPCREATESTRUCTW>(lParam);
        self = static_cast<CWindowWnd*>(create->lpCreateParams);
        self->m_hWnd = hWnd;
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<CWindowWnd*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    }
    // Windows sends WM_GETMINMAXINFO before WM_NCCREATE, when no object is stored yet; such
    // messages get the default handling.
    if (!self)
        return DefWindowProcW(hWnd, uMsg, wParam, lParam);
    if (uMsg == WM_NCDESTROY) {
        // The handler runs first, while m_hWnd is still valid, and its result is kept in a local
        // because the object may be gone after OnFinalMessage.
        const LRESULT result = self->HandleMessage(uMsg, wParam, lParam);
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
        self->m_hWnd = nullptr;
        // May delete the object: nothing of it is touched afterwards.
        self->OnFinalMessage(hWnd);
        return result;
    }
    return self->HandleMessage(uMsg, wParam, lParam);
}

}  // namespace windowkit
