/*
 * Runs a borderless window from its layout. HandleMessage offers a message to the On... handlers,
 * then to HandleCustomMessage, the paint manager and CWindowWnd, and stops at the first that
 * reports it handled. WM_CREATE loads the skin and registers this object as filter and notifier;
 * WM_DESTROY takes both back. Clicks return through Notify, and Escape and Return through
 * MessageHandler.
 */
#include "windowkit/WindowImplBase.h"

#include "windowkit/UIControl.h"
#include "windowkit/UIResource.h"

#include "utility/log/logger.h"

#include <windowsx.h>

namespace windowkit {

// Matches the control's name from the layout. The size buttons go through WM_SYSCOMMAND, so they
// act like the system menu; Close posts its message, so this handler returns before the window is
// destroyed.
void WindowImplBase::Notify(TNotifyUI& msg) {
    if (msg.sType != L"click" || !msg.pSender)
        return;
    const std::wstring& name = msg.pSender->GetName();
    if (name == L"closebtn")
        Close(IDOK);
    else if (name == L"minbtn")
        ::SendMessageW(m_hWnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    else if (name == L"maxbtn")
        ::SendMessageW(m_hWnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    else if (name == L"restorebtn")
        ::SendMessageW(m_hWnd, WM_SYSCOMMAND, SC_RESTORE, 0);
}

CControlUI* WindowImplBase::CreateControl(const std::wstring&) {
    return nullptr;
}

bool WindowImplBase::loadSkin() {
    switch (GetResourceType()) {
    case UILIB_ZIPRESOURCE:
        CResourceManager::LoadArchiveResource(GetResourceID(), L"ZIPRES");
        break;
    case UILIB_ZIP:
        // The source is shared by the whole process: once an archive is active, later windows use
        // it even if they name another file.
        if (!CResourceManager::HasArchive()) {
            std::string bytes;
            // Read from the folder: no archive is active yet.
            if (CResourceManager::ReadFile(GetZIPFileName(), bytes))
                CResourceManager::OpenArchive(bytes);
        }
        break;
    case UILIB_FILE:
        break;
    }
    std::wstring path = GetSkinFile();
    const std::wstring folder = GetSkinFolder();
    if (!folder.empty())
        path = folder + L"/" + path;
    CDialogBuilder builder;
    CControlUI* root = builder.Create(path, this, &m_PaintManager);
    if (!root) {
        utility::logger::doLog(utility::logger::kError, L"window %s has no layout %s", GetWindowClassName(), path.c_str());
        return false;
    }
    m_PaintManager.AttachDialog(root);
    return true;
}

LRESULT WindowImplBase::OnCreate(UINT, WPARAM, LPARAM, bool&) {
    m_PaintManager.Init(m_hWnd);
    m_PaintManager.AddPreMessageFilter(this);
    // Answering -1 to WM_CREATE makes Windows destroy the window again, and CreateWindowExW
    // returns null.
    if (!loadSkin())
        return -1;
    m_PaintManager.AddNotifier(this);
    const SIZE size = m_PaintManager.GetInitSize();
    // A layout without an initial size leaves the window at the size it was created with.
    if (size.cx > 0 && size.cy > 0)
        SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_PaintManager.UpdateLayout();
    InitWindow();
    return 0;
}

LRESULT WindowImplBase::OnClose(UINT, WPARAM, LPARAM, bool& bHandled) {
    // Left unhandled so that the message travels on to DefWindowProcW, which destroys the window.
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::OnDestroy(UINT, WPARAM, LPARAM, bool& bHandled) {
    m_PaintManager.RemovePreMessageFilter(this);
    m_PaintManager.RemoveNotifier(this);
    bHandled = false;
    return 0;
}

// Tests the size box first, then the caption, so the window can still be resized along the top
// edge of the caption. The signed GET_X_LPARAM and GET_Y_LPARAM matter because screen coordinates
// are negative on a monitor left of or above the primary one.
LRESULT WindowImplBase::OnNcHitTest(UINT, WPARAM, LPARAM lParam, bool&) {
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(m_hWnd, &pt);
    RECT client{};
    GetClientRect(m_hWnd, &client);
    // A maximised window has no resize border.
    if (!IsZoomed(m_hWnd)) {
        const RECT& box = m_PaintManager.GetSizeBox();
        const bool top = pt.y < client.top + box.top;
        const bool bottom = pt.y >= client.bottom - box.bottom;
        const bool left = pt.x < client.left + box.left;
        const bool right = pt.x >= client.right - box.right;
        // Corners come before edges, since a corner point satisfies both of its edges. With a box
        // of 4 on an 800 x 600 client, (2, 3) is HTTOPLEFT and (798, 300) is HTRIGHT.
        if (top && left) return HTTOPLEFT;
        if (top && right) return HTTOPRIGHT;
        if (bottom && left) return HTBOTTOMLEFT;
        if (bottom && right) return HTBOTTOMRIGHT;
        if (top) return HTTOP;
        if (bottom) return HTBOTTOM;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
    }
    const RECT& caption = m_PaintManager.GetCaptionRect();
    // Left and right of the caption are insets from the client's sides, while top and bottom are y
    // positions: {0, 0, 100, 32} covers rows 0 to 31 except for the last 100 columns.
    if (pt.x >= client.left + caption.left && pt.x < client.right - caption.right && pt.y >= caption.top &&
        pt.y < caption.bottom) {
        // Controls that take the mouse stay clickable inside the caption.
        CControlUI* control = m_PaintManager.FindControl(pt);
        if (!control || !(control->GetInterface(L"Button") || control->GetInterface(L"Edit") ||
                          control->GetInterface(L"ScrollBar")))
            return HTCAPTION;
    }
    return HTCLIENT;
}

LRESULT WindowImplBase::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, bool& bHandled) {
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
    // Maximised, the borderless window covers the work area, not the taskbar.
    info->ptMaxPosition.x = monitor.rcWork.left - monitor.rcMonitor.left;
    // The position is relative to the monitor, not the desktop. A 40 pixel taskbar at the top of a
    // 1080 pixel high monitor gives position 40 and height 1040.
    info->ptMaxPosition.y = monitor.rcWork.top - monitor.rcMonitor.top;
    info->ptMaxSize.x = monitor.rcWork.right - monitor.rcWork.left;
    info->ptMaxSize.y = monitor.rcWork.bottom - monitor.rcWork.top;
    const SIZE minimum = m_PaintManager.GetMinInfo();
    if (minimum.cx > 0)
        info->ptMinTrackSize.x = minimum.cx;
    if (minimum.cy > 0)
        info->ptMinTrackSize.y = minimum.cy;
    bHandled = true;
    return 0;
}

LRESULT WindowImplBase::OnSize(UINT, WPARAM wParam, LPARAM, bool& bHandled) {
    const SIZE corner = m_PaintManager.GetRoundCorner();
    if (wParam != SIZE_MINIMIZED && (corner.cx > 0 || corner.cy > 0)) {
        RECT rc{};
        GetWindowRect(m_hWnd, &rc);
        // The rounded region leaves out its last column and row, hence the + 1. Maximised, a plain
        // rectangle replaces the rounded one so that the corners fill the screen.
        HRGN region = wParam == SIZE_MAXIMIZED
                          ? CreateRectRgn(0, 0, rc.right - rc.left, rc.bottom - rc.top)
                          : CreateRoundRectRgn(0, 0, rc.right - rc.left + 1, rc.bottom - rc.top + 1, corner.cx,
                                               corner.cy);
        // The window owns the region from here on.
        SetWindowRgn(m_hWnd, region, TRUE);
    }
    // The paint manager needs the new size too, so the message goes on.
    bHandled = false;
    return 0;
}

bool WindowImplBase::ResponseDefaultKeyEvent(WPARAM wParam) {
    if (wParam == VK_ESCAPE) {
        Close(IDCANCEL);
        return true;
    }
    return false;
}

LRESULT WindowImplBase::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM, bool& bHandled) {
    // For other keys bHandled stays as the caller set it.
    if (uMsg == WM_KEYDOWN && (wParam == VK_ESCAPE || wParam == VK_RETURN))
        bHandled = ResponseDefaultKeyEvent(wParam);
    return 0;
}

LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, bool& bHandled) {
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    LRESULT lRes = 0;
    bool bHandled = true;
    switch (uMsg) {
    case WM_CREATE: lRes = OnCreate(uMsg, wParam, lParam, bHandled); break;
    case WM_CLOSE: lRes = OnClose(uMsg, wParam, lParam, bHandled); break;
    case WM_DESTROY: lRes = OnDestroy(uMsg, wParam, lParam, bHandled); break;
    case WM_NCHITTEST: lRes = OnNcHitTest(uMsg, wParam, lParam, bHandled); break;
    case WM_GETMINMAXINFO: lRes = OnGetMinMaxInfo(uMsg, wParam, lParam, bHandled); break;
    case WM_SIZE: lRes = OnSize(uMsg, wParam, lParam, bHandled); break;
    case WM_NCCALCSIZE:
        // The layout draws the whole window: no frame, no title bar.
        lRes = 0;
        break;
    case WM_NCPAINT: lRes = 0; break;
    // Answered here so that DefWindowProcW does not draw a standard title bar over the layout; a
    // minimised window keeps the default handling.
    case WM_NCACTIVATE: lRes = IsIconic(m_hWnd) ? FALSE : TRUE; bHandled = !IsIconic(m_hWnd); break;
    case WM_NCDESTROY: m_PaintManager.Init(nullptr); bHandled = false; break;
    default: bHandled = false; break;
    }
    if (bHandled)
        return lRes;
    // bHandled is false on entry here, so an override has to set it to true just for the messages
    // it consumes.
    lRes = HandleCustomMessage(uMsg, wParam, lParam, bHandled);
    if (bHandled)
        return lRes;
    if (m_PaintManager.MessageHandler(uMsg, wParam, lParam, lRes))
        return lRes;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

}  // namespace windowkit
