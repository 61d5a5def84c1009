/*
 * Connects one window to its tree of controls. MessageHandler sorts the window's messages into
 * painting, hovering, buttons, pointer and edit groups; these find the control under the mouse, or
 * use the remembered hover, press or focus control, and pass events on through sendEvent. Layout
 * is lazy: NeedUpdate marks it stale and ensureLayout catches up before painting or mouse
 * handling. Controls report back through SendNotify to the registered listeners. The manager also
 * owns the fonts, pictures, default attributes and option groups its controls share, while a
 * process-wide list of managers lets the message loop offer keys to the right window's filters.
 */
#include "windowkit/UIManager.h"

#include "windowkit/UIButton.h"
#include "windowkit/UIControl.h"
#include "windowkit/UIEdit.h"
#include "windowkit/UIPng.h"

#include "utility/log/logger.h"
#include "utility/system/ScopedWin.h"

#include <objidl.h>
#include <commctrl.h>
#include <gdiplus.h>
#include <shlwapi.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <vector>

using utility::logger;

namespace windowkit {

namespace {

// The managers now alive, entered by the constructor and taken out by the destructor;
// TranslateMessage searches it. As a local static it is ready on first use, whatever the order of
// static initialisation.
std::vector<CPaintManagerUI*>& managers() {
    static std::vector<CPaintManagerUI*> list;
    return list;
}

CPaintManagerUI::ControlFactory& factory() {
    static CPaintManagerUI::ControlFactory f;
    return f;
}

// The token doubles as the started flag, so further managers in the process do not start GDI+
// again.
void startGdiplus() {
    static ULONG_PTR token = 0;
    if (token)
        return;
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok)
        logger::doLog(logger::kError, L"GDI+ not started");
}

// False for a null control, which setHover relies on: when the mouse leaves for nowhere, no
// ancestor of the old control counts as still hovered.
bool isAncestorOrSelf(const CControlUI* ancestor, const CControlUI* control) {
    for (const CControlUI* c = control; c; c = c->GetParent()) {
        if (c == ancestor)
            return true;
    }
    return false;
}

// Must equal the property name the edit control sets on its native window, or onEditMessage finds
// no control.
const wchar_t kControlProp[] = L"windowkit.control";

// The bitmap a paint draws into before it goes to the window. A section's
// pixels are mapped memory that goes back to the system when the bitmap is
// deleted; a compatible bitmap's come from a heap that, under Wine, keeps a
// window-sized block resident once it has held one.
HBITMAP createBackBuffer(HDC hDC, int cx, int cy) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = cx;
    info.bmiHeader.biHeight = -cy;  // top-down, like the window
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // Null on failure, which paintWindow answers by drawing straight to the window.
    return CreateDIBSection(hDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
}

// Keeps a picture of up to 256 colours as palette indices.
void usePalette(TPicture& picture) {
    // Maps a colour to its palette slot in order of first appearance. Pixels A, B, A give the
    // palette {A, B} and the indices 0, 1, 0, one byte per pixel instead of four.
    std::map<DWORD, BYTE> index;
    for (DWORD pixel : picture.argb) {
        if (index.count(pixel))
            continue;
        // Reached with a 257th colour: a byte cannot number it, so the picture keeps its full
        // pixels and gets no palette.
        if (index.size() == 256)
            return;
        index.emplace(pixel, static_cast<BYTE>(index.size()));
    }
    picture.palette.resize(index.size());
    // The map runs in colour order, not slot order, so the stored slot decides where each colour
    // goes.
    for (const auto& entry : index)
        picture.palette[entry.second] = entry.first;
    picture.indices.resize(picture.argb.size());
    for (size_t i = 0; i < picture.argb.size(); ++i)
        picture.indices[i] = index[picture.argb[i]];
    // Swapping with an empty vector releases the memory; clear() would keep the capacity.
    std::vector<DWORD>().swap(picture.argb);
}

// Skin pictures are PNGs the kit reads itself; others go to GDI+, whose
// decoded picture, its stream and the file's bytes go once the pixels are
// copied out.
std::unique_ptr<TPicture> decodePicture(const std::string& bytes) {
    std::unique_ptr<TPicture> picture(new TPicture);
    if (!DecodePng(bytes, picture->width, picture->height, picture->argb)) {
        utility::ScopedCom<IStream> stream(
            SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size())));
        if (!stream)
            return nullptr;
        // GDI+ may read from the stream for as long as the bitmap lives. The bitmap is declared
        // after the stream and so is destroyed before it.
        std::unique_ptr<Gdiplus::Bitmap> decoded(Gdiplus::Bitmap::FromStream(stream.get()));
        if (!decoded || decoded->GetLastStatus() != Gdiplus::Ok)
            return nullptr;
        picture->width = decoded->GetWidth();
        picture->height = decoded->GetHeight();
        Gdiplus::Rect all(0, 0, static_cast<INT>(picture->width), static_cast<INT>(picture->height));
        Gdiplus::BitmapData data{};
        if (decoded->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok)
            return nullptr;
        picture->argb.resize(static_cast<size_t>(picture->width) * picture->height);
        // Copied row by row because Stride is the distance between rows in GDI+'s buffer and need
        // not equal width * 4, while argb is packed without gaps.
        for (UINT y = 0; y < picture->height; ++y)
            memcpy(&picture->argb[static_cast<size_t>(y) * picture->width],
                   static_cast<const BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride,
                   picture->width * sizeof(DWORD));
        decoded->UnlockBits(&data);
    }
    usePalette(*picture);
    return picture;
}

}  // namespace

CPaintManagerUI::CPaintManagerUI() {
    startGdiplus();
    // A stock font, so the destructor leaves it alone. Its LOGFONT is the template for the fonts
    // AddFont makes.
    m_systemFont.handle = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    GetObjectW(m_systemFont.handle, sizeof(m_systemFont.logFont), &m_systemFont.logFont);
    managers().push_back(this);
}

CPaintManagerUI::~CPaintManagerUI() {
    // The tree goes first, while the fonts and lists its controls can reach through the manager
    // still exist.
    delete m_pRoot;
    m_pRoot = nullptr;
    auto& list = managers();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    for (auto& f : m_fonts)
        DeleteObject(f.second.handle);
    for (auto& v : m_fontVariants)
        DeleteObject(v.second);
    // The tooltip is owned by the paint window and the system destroys it along with that window,
    // so the handle may already be dead.
    if (m_hwndToolTip && IsWindow(m_hwndToolTip))
        DestroyWindow(m_hwndToolTip);
}

// Until this has run, messages are refused and layout and repaint requests reach no window.
void CPaintManagerUI::Init(HWND hWnd) {
    m_hWnd = hWnd;
}

// Takes ownership of root and deletes the tree attached before. A null root is refused and leaves
// the present tree in place.
bool CPaintManagerUI::AttachDialog(CControlUI* root) {
    if (!root)
        return false;
    delete m_pRoot;
    // These could still point into the tree just deleted.
    m_pFocus = m_pEventHover = m_pEventClick = nullptr;
    m_pRoot = root;
    root->SetManager(this, nullptr);
    NeedUpdate();
    return true;
}

CControlUI* CPaintManagerUI::FindControl(const std::wstring& name) const {
    return m_pRoot ? m_pRoot->FindControlByName(name) : nullptr;
}

CControlUI* CPaintManagerUI::FindControl(POINT pt) const {
    return m_pRoot ? m_pRoot->FindControlAt(pt) : nullptr;
}

void CPaintManagerUI::AddNotifier(INotifyUI* notifier) {
    if (std::find(m_notifiers.begin(), m_notifiers.end(), notifier) == m_notifiers.end())
        m_notifiers.push_back(notifier);
}

void CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) {
    m_notifiers.erase(std::remove(m_notifiers.begin(), m_notifiers.end(), notifier), m_notifiers.end());
}

// Calls the listeners synchronously, in the order they were added, so the sender's code continues
// only after all of them have returned.
void CPaintManagerUI::SendNotify(CControlUI* sender, const std::wstring& type, WPARAM wParam, LPARAM lParam) {
    TNotifyUI msg;
    msg.sType = type;
    msg.pSender = sender;
    msg.dwTimestamp = GetTickCount();
    msg.ptMouse = m_ptLastMouse;
    msg.wParam = wParam;
    msg.lParam = lParam;
    // A notifier may remove itself (or others) while handling.
    const std::vector<INotifyUI*> notifiers = m_notifiers;
    for (INotifyUI* notifier : notifiers) {
        // The copy keeps the loop going while the list changes, and this check skips a listener
        // removed meanwhile. One added during the round waits for the next notification.
        if (std::find(m_notifiers.begin(), m_notifiers.end(), notifier) != m_notifiers.end())
            notifier->Notify(msg);
    }
}

void CPaintManagerUI::AddPreMessageFilter(IMessageFilterUI* filter) {
    if (std::find(m_preFilters.begin(), m_preFilters.end(), filter) == m_preFilters.end())
        m_preFilters.push_back(filter);
}

void CPaintManagerUI::RemovePreMessageFilter(IMessageFilterUI* filter) {
    m_preFilters.erase(std::remove(m_preFilters.begin(), m_preFilters.end(), filter), m_preFilters.end());
}

// The kit's own focus among controls, kept apart from the Windows focus, which belongs to a
// window.
void CPaintManagerUI::SetFocus(CControlUI* control) {
    if (control == m_pFocus)
        return;
    CControlUI* old = m_pFocus;
    // Set before the events go out so that handlers see the new state.
    m_pFocus = control;
    if (old)
        sendEvent(old, UIEVENT_KILLFOCUS, m_ptLastMouse, 0, 0);
    // If the "kill focus" handler moved the focus elsewhere, that inner call has already sent its
    // own event, and this control must not be told it has the focus.
    if (control && control == m_pFocus)
        sendEvent(control, UIEVENT_SETFOCUS, m_ptLastMouse, 0, 0);
}

void CPaintManagerUI::Invalidate(const RECT& rc) {
    if (m_hWnd)
        InvalidateRect(m_hWnd, &rc, FALSE);
}

// Marks the layout stale and asks for a repaint; the work is done by the next ensureLayout, so
// several requests in a row cost one pass.
void CPaintManagerUI::NeedUpdate() {
    m_bUpdateNeeded = true;
    if (m_hWnd)
        InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CPaintManagerUI::UpdateLayout() {
    m_bUpdateNeeded = false;
    if (!m_pRoot || !m_hWnd)
        return;
    RECT client{};
    GetClientRect(m_hWnd, &client);
    m_pRoot->SetPos(client);
    // Laying out may ask for another pass (a scroll bar appearing); the
    // positions are settled, so that request is spent.
    m_bUpdateNeeded = false;
}

// Called before painting and before hit tests on mouse moves and presses, which would otherwise
// use old positions.
void CPaintManagerUI::ensureLayout() {
    if (m_bUpdateNeeded)
        UpdateLayout();
}

// Drops the manager's plain pointers to a control that is going away. It compares this one control
// and not its children, so each needs its own call. setHover and the button handling depend on the
// cleared pointers to notice that a handler removed a control.
void CPaintManagerUI::ReapObjects(CControlUI* control) {
    if (m_pFocus == control)
        m_pFocus = nullptr;
    if (m_pEventHover == control) {
        m_pEventHover = nullptr;
        hideToolTip();
    }
    if (m_pEventClick == control)
        m_pEventClick = nullptr;
    if (m_pRoot == control)
        m_pRoot = nullptr;
}

bool CPaintManagerUI::AddFont(int index, const std::wstring& face, int size, bool bold, bool underline, bool italic,
                              bool isDefault) {
    Font font;
    font.logFont = m_systemFont.logFont;
    // Cuts a longer face name to fit the fixed array, terminator included.
    lstrcpynW(font.logFont.lfFaceName, face.c_str(), LF_FACESIZE);
    font.logFont.lfCharSet = DEFAULT_CHARSET;
    // Negative asks for the character height rather than the cell height: size 12 becomes -12.
    font.logFont.lfHeight = -size;
    font.logFont.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.logFont.lfUnderline = underline;
    font.logFont.lfItalic = italic;
    // The new font is made before the old one under the same index is deleted, so a failure leaves
    // the old one in use.
    font.handle = CreateFontIndirectW(&font.logFont);
    if (!font.handle) {
        logger::doLog(logger::kError, L"font %s not created, error %u", face.c_str(), GetLastError());
        return false;
    }
    auto it = m_fonts.find(index);
    if (it != m_fonts.end())
        DeleteObject(it->second.handle);
    m_fonts[index] = font;
    // Bold and underlined variants derive from the registered fonts and may stem from the one just
    // replaced, so all are dropped and made again on demand.
    for (auto& v : m_fontVariants)
        DeleteObject(v.second);
    m_fontVariants.clear();
    // The first font registered serves as the default until one is marked as such.
    if (isDefault || m_defaultFont < 0)
        m_defaultFont = index;
    return true;
}

// An unknown index falls back to the default font and then to the system font. A label's initial
// -1 thus normally means the default. The handle stays the manager's, so callers must not delete
// it.
HFONT CPaintManagerUI::GetFont(int index) const {
    auto it = m_fonts.find(index);
    if (it == m_fonts.end())
        it = m_fonts.find(m_defaultFont);
    return it == m_fonts.end() ? m_systemFont.handle : it->second.handle;
}

HFONT CPaintManagerUI::GetFont(int index, bool bold, bool underline) {
    if (!bold && !underline)
        return GetFont(index);
    auto it = m_fonts.find(index);
    if (it == m_fonts.end())
        it = m_fonts.find(m_defaultFont);
    const int base = it == m_fonts.end() ? -1 : it->first;
    // The key uses the font actually found, so unknown indices share the default's variants; -1
    // stands for the system font. Bold adds 1 and underline 2: font 3 with both has the key (3,
    // 3).
    const auto key = std::make_pair(base, (bold ? 1 : 0) | (underline ? 2 : 0));
    auto variant = m_fontVariants.find(key);
    if (variant != m_fontVariants.end())
        return variant->second;
    LOGFONTW lf = it == m_fonts.end() ? m_systemFont.logFont : it->second.logFont;
    if (bold)
        lf.lfWeight = FW_BOLD;
    if (underline)
        lf.lfUnderline = TRUE;
    HFONT handle = CreateFontIndirectW(&lf);
    // The plain font stands in, and as nothing is cached the next call tries again.
    if (!handle)
        return GetFont(index);
    m_fontVariants[key] = handle;
    return handle;
}

// A second list for the same name replaces the first; the two are not merged.
void CPaintManagerUI::AddDefaultAttributeList(const std::wstring& className, const std::wstring& list) {
    m_defaultAttributes[className] = list;
}

const std::wstring* CPaintManagerUI::GetDefaultAttributeList(const std::wstring& className) const {
    auto it = m_defaultAttributes.find(className);
    return it == m_defaultAttributes.end() ? nullptr : &it->second;
}

// Answers null for a missing or undecodable picture. The key is normalised and lowercased, so
// spellings that differ in case share one entry. The picture belongs to the cache, not to the
// caller.
const TPicture* CPaintManagerUI::GetImage(const std::wstring& file) {
    std::wstring key = CResourceManager::NormalizePath(file);
    for (auto& c : key)
        c = towlower(c);
    auto it = m_images.find(key);
    if (it != m_images.end())
        return it->second.get();
    std::unique_ptr<TPicture> picture;
    std::string bytes;
    // An empty file is treated like a missing one and is not logged here.
    if (CResourceManager::ReadFile(file, bytes) && !bytes.empty()) {
        picture = decodePicture(bytes);
        if (!picture)
            logger::doLog(logger::kError, L"picture %s is not readable", file.c_str());
    }
    // A missing picture is remembered too, so it is looked for only once.
    const TPicture* result = picture.get();
    // Moving the unique_ptr hands over ownership without moving the picture, so result stays
    // valid.
    m_images[key] = std::move(picture);
    return result;
}

void CPaintManagerUI::AddOptionGroup(const std::wstring& group, COptionUI* option) {
    auto& list = m_optionGroups[group];
    if (std::find(list.begin(), list.end(), option) == list.end())
        list.push_back(option);
}

void CPaintManagerUI::RemoveOptionGroup(const std::wstring& group, COptionUI* option) {
    auto it = m_optionGroups.find(group);
    if (it == m_optionGroups.end())
        return;
    it->second.erase(std::remove(it->second.begin(), it->second.end(), option), it->second.end());
    // Empty groups are dropped so that the map holds only names in use.
    if (it->second.empty())
        m_optionGroups.erase(it);
}

// Answers a copy, so a caller can go through it while options join or leave the group.
std::vector<COptionUI*> CPaintManagerUI::GetOptionGroup(const std::wstring& group) const {
    auto it = m_optionGroups.find(group);
    return it == m_optionGroups.end() ? std::vector<COptionUI*>() : it->second;
}

// The coordinates are signed: during a capture the mouse can be left of or above the window, and
// -1 must not be read as 65535.
POINT CPaintManagerUI::pointFrom(LPARAM lParam) const {
    return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

// Runs the control's handler before returning, and that handler may change focus, hover or the
// tree itself. Callers with more to do check the manager's pointers again afterwards.
void CPaintManagerUI::sendEvent(CControlUI* control, int type, POINT pt, WPARAM wParam, LPARAM lParam) {
    TEventUI event;
    event.Type = type;
    event.pSender = control;
    event.dwTimestamp = GetTickCount();
    event.ptMouse = pt;
    event.wKeyState = static_cast<WORD>(wParam);
    event.wParam = wParam;
    event.lParam = lParam;
    control->DoEvent(event);
}

void CPaintManagerUI::setHover(CControlUI* control, POINT pt, WPARAM wParam, LPARAM lParam) {
    CControlUI* old = m_pEventHover;
    if (old == control)
        return;
    m_pEventHover = control;
    hideToolTip();
    if (old) {
        // The control left gets "leave" even when the mouse went on to one
        // of its children; its ancestors get it when the mouse left them too.
        std::vector<CControlUI*> left{old};
        // Going from a button to the row that holds it sends "leave" to the button alone, as the
        // row is an ancestor of the new control. Leaving the whole list sends it to button, row
        // and list, innermost first.
        for (CControlUI* p = old->GetParent(); p && !isAncestorOrSelf(p, control); p = p->GetParent())
            left.push_back(p);
        for (CControlUI* c : left) {
            sendEvent(c, UIEVENT_MOUSELEAVE, pt, wParam, lParam);
            // Controls still in the list may be gone by now, so it is not used further.
            if (m_pEventHover != control)
                return;  // the tree changed under us
        }
    }
    if (control) {
        // Sent to the new control alone, not to the ancestors entered with it.
        sendEvent(control, UIEVENT_MOUSEENTER, pt, wParam, lParam);
    }
}

// The window and the zero id together name the tool, so adding, updating, tracking and hiding all
// start from this same description. With TTF_TRACK the tip appears and goes by message only, not
// by the system's own timing.
TTTOOLINFOW CPaintManagerUI::toolInfo() const {
    // The version 5 size: the window may run without the version 6 controls.
    TTTOOLINFOW info{};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    info.hwnd = m_hWnd;
    return info;
}

void CPaintManagerUI::showToolTip(const std::wstring& text) {
    if (text.empty())
        return;
    // The tooltip window is made on first need and reused; its single tool starts with an empty
    // text, which each showing replaces.
    if (!m_hwndToolTip) {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
        m_hwndToolTip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr,
                                        GetInstance(), nullptr);
        if (!m_hwndToolTip) {
            logger::doLog(logger::kError, L"tooltip window not created, error %u", GetLastError());
            return;
        }
        TTTOOLINFOW info = toolInfo();
        info.lpszText = const_cast<wchar_t*>(L"");
        SendMessageW(m_hwndToolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
        // Long tips wrap instead of running across the screen.
        SendMessageW(m_hwndToolTip, TTM_SETMAXTIPWIDTH, 0, 400);
    }
    TTTOOLINFOW info = toolInfo();
    info.lpszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(m_hwndToolTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
    // Below the pointer, clear of the cursor's picture.
    POINT pt = m_ptLastMouse;
    ClientToScreen(m_hWnd, &pt);
    // The position is in screen coordinates, hence the conversion above. With a cursor 32 high, a
    // pointer at y 300 puts the tip at 316.
    SendMessageW(m_hwndToolTip, TTM_TRACKPOSITION, 0, MAKELPARAM(pt.x, pt.y + GetSystemMetrics(SM_CYCURSOR) / 2));
    SendMessageW(m_hwndToolTip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&info));
}

void CPaintManagerUI::hideToolTip() {
    if (!m_hwndToolTip)
        return;
    TTTOOLINFOW info = toolInfo();
    SendMessageW(m_hwndToolTip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&info));
}

void CPaintManagerUI::PaintTo(HDC hDC, const RECT& rcPaint) {
    ensureLayout();
    if (m_pRoot)
        m_pRoot->DoPaint(hDC, rcPaint);
}

// True means the message is dealt with and lRes holds the answer where one matters; false leaves
// it to the window's other handling.
bool CPaintManagerUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
    if (!m_hWnd)
        return false;
    switch (uMsg) {
    case WM_ERASEBKGND:
    case WM_PAINT:
    case WM_PRINTCLIENT:
    case WM_SIZE:
        return onPaintMessage(uMsg, wParam, lRes);
    case WM_MOUSEMOVE:
    case WM_MOUSEHOVER:
    case WM_MOUSELEAVE:
        return onHoverMessage(uMsg, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_CAPTURECHANGED:
        return onButtonMessage(uMsg, wParam, lParam);
    case WM_MOUSEWHEEL:
    case WM_SETCURSOR:
        return onPointerMessage(uMsg, wParam, lParam, lRes);
    case WM_KEYDOWN:
        // Keys go to the kit's focus control whatever the mouse is over; without one the window
        // keeps them.
        if (!m_pFocus)
            return false;
        sendEvent(m_pFocus, UIEVENT_KEYDOWN, m_ptLastMouse, wParam, lParam);
        return true;
    case WM_COMMAND:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        return onEditMessage(uMsg, wParam, lParam, lRes);
    default:
        return false;
    }
}

bool CPaintManagerUI::onPaintMessage(UINT uMsg, WPARAM wParam, LRESULT& lRes) {
    switch (uMsg) {
    case WM_ERASEBKGND:
        // Claims the background as erased, since the paint that follows covers it; a real erase
        // would flicker.
        lRes = 1;
        return true;
    case WM_PAINT:
        paintWindow();
        lRes = 0;
        return true;
    case WM_PRINTCLIENT: {
        RECT client{};
        GetClientRect(m_hWnd, &client);
        // Draws into the caller's device context, the whole client area and not just a stale part.
        PaintTo(reinterpret_cast<HDC>(wParam), client);
        lRes = 0;
        return true;
    }
    default:  // WM_SIZE
        if (m_pRoot) {
            // Laid out at once rather than at the next paint. The answer is false so that the
            // window can act on its new size as well.
            UpdateLayout();
            InvalidateRect(m_hWnd, nullptr, FALSE);
        }
        return false;
    }
}

void CPaintManagerUI::paintWindow() {
    // Done before BeginPaint so that areas the layout invalidates are still included in this
    // paint.
    ensureLayout();
    PAINTSTRUCT ps{};
    HDC hDC = BeginPaint(m_hWnd, &ps);
    RECT client{};
    GetClientRect(m_hWnd, &client);
    const int cx = client.right - client.left;
    const int cy = client.bottom - client.top;
    if (cx > 0 && cy > 0 && !IsRectEmpty(&ps.rcPaint)) {
        // Everything is drawn into a memory bitmap first: no flicker.
        utility::ScopedCreatedDC memDC(CreateCompatibleDC(hDC));
        // As large as the client area even if only a part is painted, so controls draw at the same
        // coordinates as in the window.
        utility::ScopedBitmap bitmap(createBackBuffer(hDC, cx, cy));
        if (memDC && bitmap) {
            // Declared last and so destroyed first: the bitmap has to be out of the device context
            // before it can be deleted.
            utility::ScopedSelect select(memDC.get(), bitmap.get());
            IntersectClipRect(memDC.get(), ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom);
            PaintTo(memDC.get(), ps.rcPaint);
            BitBlt(hDC, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
                   ps.rcPaint.bottom - ps.rcPaint.top, memDC.get(), ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
        } else {
            // Out of memory for the copy: a flickering picture beats none.
            PaintTo(hDC, ps.rcPaint);
        }
    }
    // Must pair with BeginPaint, which is why an empty area skips the drawing instead of returning
    // early.
    EndPaint(m_hWnd, &ps);
}

bool CPaintManagerUI::onHoverMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
    case WM_MOUSEMOVE: {
        ensureLayout();
        // Windows sends WM_MOUSELEAVE only on request and once per request, so tracking is asked
        // for again after each leave.
        if (!m_bMouseTracking) {
            TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, m_hWnd, 0};
            m_bMouseTracking = TrackMouseEvent(&track) != FALSE;
        }
        const POINT pt = pointFrom(lParam);
        m_ptLastMouse = pt;
        // While a button is held, moves go to the pressed control wherever the mouse is, and the
        // hover stays unchanged.
        if (m_pEventClick) {
            sendEvent(m_pEventClick, UIEVENT_MOUSEMOVE, pt, wParam, lParam);
            return true;
        }
        CControlUI* old = m_pEventHover;
        setHover(FindControl(pt), pt, wParam, lParam);
        // Asked for only on arrival at a new control, so moving about within one does not bring
        // the tip up again.
        if (m_pEventHover && m_pEventHover != old && !m_pEventHover->GetToolTip().empty()) {
            // The tip shows once the mouse rests on the control.
            TRACKMOUSEEVENT track{sizeof(track), TME_HOVER, m_hWnd, HOVER_DEFAULT};
            TrackMouseEvent(&track);
        }
        if (m_pEventHover)
            sendEvent(m_pEventHover, UIEVENT_MOUSEMOVE, pt, wParam, lParam);
        return true;
    }
    case WM_MOUSEHOVER:
        // A control without a tooltip text shows nothing, as showToolTip ignores an empty string.
        if (m_pEventHover && !m_pEventClick)
            showToolTip(m_pEventHover->GetToolTip());
        return true;
    default:  // WM_MOUSELEAVE
        m_bMouseTracking = false;
        // A press in progress holds the capture, so the hover is left as it is until a later move.
        if (!m_pEventClick) {
            POINT pt{};
            GetCursorPos(&pt);
            ScreenToClient(m_hWnd, &pt);
            // Three cases follow. Outside the client area the real point is passed on. Inside it
            // over a child window, the hover stays. Inside it but over no child, something else
            // covers the window, and (-1, -1) is passed so that controls testing the point, such
            // as a list row, do not think the mouse is still on them.
            RECT client{};
            GetClientRect(m_hWnd, &client);
            // A leave towards a child window (an edit) is no leave of ours.
            if (!PtInRect(&client, pt) || ChildWindowFromPoint(m_hWnd, pt) == m_hWnd)
                setHover(nullptr, PtInRect(&client, pt) ? POINT{-1, -1} : pt, 0, 0);
        }
        return false;
    }
}

bool CPaintManagerUI::onButtonMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        ensureLayout();
        hideToolTip();
        const POINT pt = pointFrom(lParam);
        m_ptLastMouse = pt;
        CControlUI* control = FindControl(pt);
        if (!control)
            return false;
        // Brings the Windows focus back to this window, which also ends editing in a native edit.
        // An edit control is left out because it moves the focus to its own child when it gets the
        // press.
        if (::GetFocus() != m_hWnd && !(control->GetInterface(L"Edit")))
            ::SetFocus(m_hWnd);
        setHover(control, pt, wParam, lParam);
        // A hover handler may have removed the control, in which case ReapObjects has cleared the
        // pointer and control must not be used.
        if (!m_pEventHover)
            return true;
        m_pEventClick = control;
        SetCapture(m_hWnd);
        SetFocus(control);
        // Taking the focus runs handlers as well, so the press is delivered only if it still
        // belongs to this control.
        if (m_pEventClick == control)
            sendEvent(control, uMsg == WM_LBUTTONDOWN ? UIEVENT_BUTTONDOWN : UIEVENT_DBLCLICK, pt, wParam, lParam);
        return true;
    }
    case WM_LBUTTONUP: {
        const POINT pt = pointFrom(lParam);
        m_ptLastMouse = pt;
        CControlUI* control = m_pEventClick;
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; that branch would
        // otherwise end the press a first time at (-1, -1) and lose the click.
        m_pEventClick = nullptr;
        if (GetCapture() == m_hWnd)
            ReleaseCapture();
        if (!control)
            return false;
        sendEvent(control, UIEVENT_BUTTONUP, pt, wParam, lParam);
        return true;
    }
    case WM_RBUTTONDOWN: {
        // A right press neither captures the mouse nor moves the focus; the control just gets the
        // event.
        ensureLayout();
        hideToolTip();
        const POINT pt = pointFrom(lParam);
        m_ptLastMouse = pt;
        CControlUI* control = FindControl(pt);
        if (!control)
            return false;
        sendEvent(control, UIEVENT_RBUTTONDOWN, pt, wParam, lParam);
        return true;
    }
    default:  // WM_CAPTURECHANGED
        // lParam names the window gaining the capture. This covers a capture lost without a
        // button-up, for example to another window.
        if (reinterpret_cast<HWND>(lParam) != m_hWnd && m_pEventClick) {
            CControlUI* control = m_pEventClick;
            m_pEventClick = nullptr;
            // The press ends where nothing is hit: no click comes of it.
            sendEvent(control, UIEVENT_BUTTONUP, POINT{-1, -1}, 0, 0);
        }
        return false;
    }
}

bool CPaintManagerUI::onPointerMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
    switch (uMsg) {
    case WM_MOUSEWHEEL: {
        POINT pt = pointFrom(lParam);
        // Unlike the other mouse messages, the wheel reports screen coordinates.
        ScreenToClient(m_hWnd, &pt);
        CControlUI* control = FindControl(pt);
        if (!control)
            return false;
        sendEvent(control, UIEVENT_SCROLLWHEEL, pt, wParam, lParam);
        return true;
    }
    default: {  // WM_SETCURSOR
        // The low word is the hit-test code; borders and caption keep the system's cursors.
        if (LOWORD(lParam) != HTCLIENT)
            return false;
        POINT pt{};
        // WM_SETCURSOR carries no position, so the cursor is asked for it.
        GetCursorPos(&pt);
        ScreenToClient(m_hWnd, &pt);
        CControlUI* control = FindControl(pt);
        if (!control)
            return false;
        sendEvent(control, UIEVENT_SETCURSOR, pt, wParam, lParam);
        // TRUE stops further processing, which would put the window class's cursor back.
        lRes = TRUE;
        return true;
    }
    }
}

// The native edit window of an edit control: its notifications and colours.
bool CPaintManagerUI::onEditMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
    // WM_COMMAND from a menu or an accelerator has no control window.
    if (!lParam)
        return false;
    // Child windows that are not the kit's edits lack the property and are left to the window.
    auto* control = static_cast<CControlUI*>(GetPropW(reinterpret_cast<HWND>(lParam), kControlProp));
    auto* edit = control ? static_cast<CEditUI*>(control->GetInterface(L"Edit")) : nullptr;
    if (!edit)
        return false;
    if (uMsg == WM_COMMAND) {
        edit->OnNativeCommand(HIWORD(wParam));
        return true;
    }
    // WM_CTLCOLOREDIT, or WM_CTLCOLORSTATIC for a read-only or disabled edit.
    HBRUSH brush = edit->ColorNative(reinterpret_cast<HDC>(wParam));
    // The edit has no background colour of its own, so the system's colours apply.
    if (!brush)
        return false;
    lRes = reinterpret_cast<LRESULT>(brush);
    return true;
}

// Filters are asked in the order they were added and the first that handles the message ends the
// round. Its result goes to lRes, which stays untouched otherwise.
bool CPaintManagerUI::PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
    const std::vector<IMessageFilterUI*> filters = m_preFilters;
    for (IMessageFilterUI* filter : filters) {
        bool handled = false;
        const LRESULT result = filter->MessageHandler(uMsg, wParam, lParam, handled);
        if (handled) {
            lRes = result;
            return true;
        }
    }
    return false;
}

// Shared by all managers in the process; an empty function removes it again.
void CPaintManagerUI::SetControlFactory(ControlFactory f) {
    factory() = std::move(f);
}

// The layout builder's last resort for an element name, after the kit's own and the callback.
CControlUI* CPaintManagerUI::CreatePluginControl(const std::wstring& className) {
    return factory() ? factory()(className) : nullptr;
}

// Offers keyboard messages to a manager's filters; true means one of them consumed the key and it
// must not be dispatched.
bool CPaintManagerUI::TranslateMessage(const MSG* pMsg) {
    if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST)
        return false;
    // The message goes to the manager of the window that holds the focused
    // child, walking up from the target window.
    for (HWND hWnd = pMsg->hwnd; hWnd; hWnd = GetParent(hWnd)) {
        const auto list = managers();
        for (CPaintManagerUI* manager : list) {
            if (manager->GetPaintWindow() != hWnd)
                continue;
            LRESULT lRes = 0;
            // The first manager met on the way up decides alone, even if its filters decline;
            // windows further out are not asked.
            return manager->PreMessageHandler(pMsg->message, pMsg->wParam, pMsg->lParam, lRes);
        }
        // The walk ends at the first window that is not a child, because GetParent would go on to
        // a popup's owner and offer a dialog's keys to the window behind it.
        if ((GetWindowLongW(hWnd, GWL_STYLE) & WS_CHILD) == 0)
            break;
    }
    return false;
}

void CPaintManagerUI::MessageLoop() {
    MSG msg{};
    // Zero means WM_QUIT and -1 an error; both end the loop.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (!TranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

}  // namespace windowkit
