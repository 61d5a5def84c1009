/*
 * Hosts an ActiveX control in a windowkit layout by giving it a child window on the manager's
 * paint window. CActiveXUI is the layout side: it holds the class id, follows position and
 * visibility, and decides when the control is made and released. CActiveXSite is the COM side that
 * the control calls back into. Creation makes the host window, then the object, hands it the site
 * and activates it in place; the control's OnInPlaceActivate callback is what marks it active.
 * Teardown closes the control before its window, whether CActiveXUI starts it or the window is
 * destroyed from outside.
 */
#include "windowkit/UIActiveX.h"

#include "windowkit/UIAttr.h"
#include "windowkit/UIManager.h"

#include "utility/log/logger.h"

#include <mshtmhst.h>
#include <olectl.h>
#include <wrl/client.h>

using utility::logger;

using Microsoft::WRL::ComPtr;

namespace windowkit {

namespace {

const wchar_t kHostClass[] = L"windowkit.ActiveXHost";

// Window classes are looked up by module, so registering the class and creating the window must
// both use this handle. Without a resource instance it is the executable's.
HINSTANCE hostInstance() {
    const HINSTANCE instance = CResourceManager::GetInstance();
    return instance ? instance : GetModuleHandleW(nullptr);
}

}  // namespace

// The container side of one hosted control: its client site, in-place site
// and frame, the ambient properties, and the host child window the control
// is activated in. Reference counted, as the control holds it; the control
// object drops it in close().
class CActiveXSite final : public IOleClientSite,
                           public IOleInPlaceSite,
                           public IOleInPlaceFrame,
                           public IDispatch,
                           public IDocHostUIHandler {
public:
    // The handler is fixed for the life of the site, which holds its own reference to it.
    explicit CActiveXSite(IDocHostUIHandler* uiHandler) : m_uiHandler(uiHandler) {}
    CActiveXSite(const CActiveXSite&) = delete;
    CActiveXSite& operator=(const CActiveXSite&) = delete;

    bool open(const CLSID& clsid, HWND parent, const RECT& rc);
    void close();
    // True between the control's activation and deactivation callbacks; having a host window is
    // not enough.
    bool isActive() const { return m_inPlace != nullptr; }
    HWND hostWindow() const { return m_hWnd; }
    HRESULT queryControl(REFIID iid, void** out) const;

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&m_refs); }
    STDMETHODIMP_(ULONG) Release() override;

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** out) override;
    STDMETHODIMP GetContainer(IOleContainer** out) override;
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow (shared by the in-place site and the frame)
    STDMETHODIMP GetWindow(HWND* out) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnInPlaceActivate() override;
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT posRect,
                                  LPRECT clipRect, LPOLEINPLACEFRAMEINFO info) override;
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override;
    STDMETHODIMP DiscardUndoState() override { return S_OK; }
    STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
    STDMETHODIMP OnPosRectChange(LPCRECT rc) override;

    // IOleInPlaceUIWindow and IOleInPlaceFrame: the kit has no menus or
    // toolbars to negotiate.
    STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return S_OK; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return S_OK; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL enable) override;
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

    // IDispatch: ambient properties only.
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                        UINT*) override;

    // IDocHostUIHandler: handed on to the owner's handler (only offered
    // when there is one).
    STDMETHODIMP ShowContextMenu(DWORD id, POINT* pt, IUnknown* target, IDispatch* object) override {
        return m_uiHandler->ShowContextMenu(id, pt, target, object);
    }
    STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* info) override { return m_uiHandler->GetHostInfo(info); }
    STDMETHODIMP ShowUI(DWORD id, IOleInPlaceActiveObject* active, IOleCommandTarget* target,
                        IOleInPlaceFrame* frame, IOleInPlaceUIWindow* doc) override {
        return m_uiHandler->ShowUI(id, active, target, frame, doc);
    }
    STDMETHODIMP HideUI() override { return m_uiHandler->HideUI(); }
    STDMETHODIMP UpdateUI() override { return m_uiHandler->UpdateUI(); }
    STDMETHODIMP OnDocWindowActivate(BOOL activate) override { return m_uiHandler->OnDocWindowActivate(activate); }
    STDMETHODIMP OnFrameWindowActivate(BOOL activate) override {
        return m_uiHandler->OnFrameWindowActivate(activate);
    }
    STDMETHODIMP ResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window, BOOL frame) override {
        return m_uiHandler->ResizeBorder(border, window, frame);
    }
    // Overloads the frame's method of the same name; which of the two runs depends on the
    // interface the control calls through.
    STDMETHODIMP TranslateAccelerator(LPMSG msg, const GUID* group, DWORD id) override {
        return m_uiHandler->TranslateAccelerator(msg, group, id);
    }
    STDMETHODIMP GetOptionKeyPath(LPOLESTR* key, DWORD reserved) override {
        return m_uiHandler->GetOptionKeyPath(key, reserved);
    }
    STDMETHODIMP GetDropTarget(IDropTarget* drop, IDropTarget** out) override {
        return m_uiHandler->GetDropTarget(drop, out);
    }
    STDMETHODIMP GetExternal(IDispatch** out) override { return m_uiHandler->GetExternal(out); }
    STDMETHODIMP TranslateUrl(DWORD code, LPWSTR in, LPWSTR* out) override {
        return m_uiHandler->TranslateUrl(code, in, out);
    }
    STDMETHODIMP FilterDataObject(IDataObject* in, IDataObject** out) override {
        return m_uiHandler->FilterDataObject(in, out);
    }

private:
    // Private, so that a site can end only through Release().
    ~CActiveXSite();
    void closeControl();
    static bool registerHostClass();
    static LRESULT CALLBACK hostProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

    // The first reference belongs to whoever created the site.
    LONG m_refs = 1;
    HWND m_hWnd = nullptr;
    // The control holds the site and the site holds the control. closeControl() has to break this
    // circle, or neither would be freed.
    ComPtr<IOleObject> m_object;
    // Set and cleared by the control's own callbacks, not directly by open().
    ComPtr<IOleInPlaceObject> m_inPlace;
    ComPtr<IDocHostUIHandler> m_uiHandler;
};

CActiveXSite::~CActiveXSite() = default;

bool CActiveXSite::registerHostClass() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    const HINSTANCE instance = hostInstance();
    // The class stays registered for later controls; registering the same name again in one module
    // would fail.
    if (GetClassInfoExW(instance, kHostClass, &wc))
        return true;
    wc.lpfnWndProc = &CActiveXSite::hostProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kHostClass;
    if (!RegisterClassExW(&wc)) {
        logger::doLog(logger::kError, L"activex host class not registered, error %u", GetLastError());
        return false;
    }
    return true;
}

// The thread must have COM initialized. A failure returns at once and leaves what was already made
// for close() to take down, so the caller has to close the site after false as well.
bool CActiveXSite::open(const CLSID& clsid, HWND parent, const RECT& rc) {
    if (!registerHostClass())
        return false;
    // The site travels as the creation parameter and hostProc() picks it up in WM_NCCREATE.
    // Without WS_VISIBLE the window starts hidden, and CreateControl() decides later whether it
    // shows.
    m_hWnd = CreateWindowExW(0, kHostClass, nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, rc.left,
                             rc.top, rc.right - rc.left, rc.bottom - rc.top, parent, nullptr, hostInstance(),
                             this);
    if (!m_hWnd) {
        logger::doLog(logger::kError, L"activex host window not created, error %u", GetLastError());
        return false;
    }
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                  reinterpret_cast<void**>(m_object.GetAddressOf()));
    if (FAILED(hr)) {
        logger::doLog(logger::kError, L"activex control not created, error 0x%08X", static_cast<unsigned>(hr));
        return false;
    }
    // Controls such as the WebBrowser want their site before anything else.
    m_object->SetClientSite(this);
    // Nothing is loaded from storage, so a control that supports it is told to start from its
    // defaults. One without this interface just goes on.
    ComPtr<IPersistStreamInit> persist;
    if (SUCCEEDED(m_object.As(&persist)))
        persist->InitNew();
    // The host window holds nothing but the control, so the control fills its client area,
    // starting at 0, 0.
    RECT client{};
    GetClientRect(m_hWnd, &client);
    // The control calls back into the site during this call, among others OnInPlaceActivate, which
    // fills m_inPlace.
    hr = m_object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, this, 0, m_hWnd, &client);
    // A control may report success without having activated in place, so the pointer is checked
    // along with the result.
    if (FAILED(hr) || !m_inPlace) {
        logger::doLog(logger::kError, L"activex control not activated in place, error 0x%08X",
                               static_cast<unsigned>(hr));
        return false;
    }
    return true;
}

// May be called again, or after the window was destroyed from outside: each part is skipped once
// its pointer or handle is empty.
void CActiveXSite::close() {
    closeControl();
    if (m_hWnd) {
        // With the site pointer cleared, the WM_DESTROY sent by DestroyWindow gets default
        // handling and does not close the control a second time.
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
    }
}

void CActiveXSite::closeControl() {
    // The local pointer keeps the object alive until the call returns, even though the callback
    // empties the member meanwhile.
    if (m_inPlace) {
        // Deactivation calls back OnInPlaceDeactivate, which drops m_inPlace.
        ComPtr<IOleInPlaceObject> inPlace = m_inPlace;
        inPlace->InPlaceDeactivate();
        // Covers a control that does not call back on deactivation.
        m_inPlace.Reset();
    }
    if (m_object) {
        m_object->Close(OLECLOSE_NOSAVE);
        // Makes the control drop its reference to the site, which ends the circle between the two.
        m_object->SetClientSite(nullptr);
        m_object.Reset();
    }
}

// On success the caller owns the returned reference. Without a control the result is E_FAIL and a
// null pointer.
HRESULT CActiveXSite::queryControl(REFIID iid, void** out) const {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    return m_object ? m_object->QueryInterface(iid, out) : E_FAIL;
}

LRESULT CALLBACK CActiveXSite::hostProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    // The first point at which the site can be tied to the window. Messages before it, and those
    // after the pointer is cleared, find null below and get default handling.
    if (uMsg == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<CActiveXSite*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (self) {
        switch (uMsg) {
        case WM_SIZE:
            // Sizes that arrive while the window is being created find no active control yet.
            // Later, SetPos() resizes the host window and this passes the new size on; position
            // and clip are the same rectangle.
            if (self->m_inPlace) {
                const RECT rc{0, 0, LOWORD(lParam), HIWORD(lParam)};
                self->m_inPlace->SetObjectRects(&rc, &rc);
            }
            break;
        case WM_DESTROY:
            // The kit's window is going: the control must let go of its
            // window while that still exists.
            self->closeControl();
            // Later messages must not reach the site through this window, and the empty handle
            // keeps close() from destroying it again. The site itself lives on until CActiveXUI
            // releases it.
            SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
            self->m_hWnd = nullptr;
            break;
        default:
            break;
        }
    }
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

STDMETHODIMP CActiveXSite::QueryInterface(REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    // Each interface has its own base pointer, so the cast matters. IUnknown always comes from the
    // same base, because COM compares that pointer to tell objects apart. IOleWindow and
    // IOleInPlaceUIWindow are served by interfaces derived from them.
    if (iid == IID_IUnknown || iid == IID_IOleClientSite)
        *out = static_cast<IOleClientSite*>(this);
    else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite)
        *out = static_cast<IOleInPlaceSite*>(this);
    else if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleInPlaceFrame)
        *out = static_cast<IOleInPlaceFrame*>(this);
    else if (iid == IID_IDispatch)
        *out = static_cast<IDispatch*>(this);
    else if (iid == IID_IDocHostUIHandler && m_uiHandler)
        *out = static_cast<IDocHostUIHandler*>(this);
    else {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The caller receives a counted reference and must release it.
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CActiveXSite::Release() {
    // Kept in a local because the member is gone after the delete.
    const LONG refs = InterlockedDecrement(&m_refs);
    if (refs == 0)
        delete this;
    return refs;
}

STDMETHODIMP CActiveXSite::GetMoniker(DWORD, DWORD, IMoniker** out) {
    if (out)
        *out = nullptr;
    return E_NOTIMPL;
}

// There is no container object, so a control cannot list or reach others through its site.
STDMETHODIMP CActiveXSite::GetContainer(IOleContainer** out) {
    if (out)
        *out = nullptr;
    return E_NOINTERFACE;
}

// Answers for both the in-place site and the frame. Once the host window is destroyed it fails
// with a null handle.
STDMETHODIMP CActiveXSite::GetWindow(HWND* out) {
    if (!out)
        return E_POINTER;
    *out = m_hWnd;
    return m_hWnd ? S_OK : E_FAIL;
}

// Called by the control from inside DoVerb. If it has no IOleInPlaceObject, m_inPlace stays null
// and open() reports the failure.
STDMETHODIMP CActiveXSite::OnInPlaceActivate() {
    return m_object ? m_object.As(&m_inPlace) : E_UNEXPECTED;
}

// Comes from closeControl() or from the control on its own account; either way IsCreated() turns
// false while the host window may remain.
STDMETHODIMP CActiveXSite::OnInPlaceDeactivate() {
    m_inPlace.Reset();
    return S_OK;
}

STDMETHODIMP CActiveXSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT posRect,
                                            LPRECT clipRect, LPOLEINPLACEFRAMEINFO info) {
    if (!frame || !doc || !posRect || !clipRect || !info)
        return E_POINTER;
    *frame = static_cast<IOleInPlaceFrame*>(this);
    // The assignment above does not count, and the control will release the frame it receives.
    AddRef();
    // The frame doubles as the document window.
    *doc = nullptr;
    GetClientRect(m_hWnd, posRect);
    *clipRect = *posRect;
    info->fMDIApp = FALSE;
    // The frame window is the top-level window around the host, not the host itself.
    info->hwndFrame = GetAncestor(m_hWnd, GA_ROOT);
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
}

// The rectangle the control asks for is checked for null and otherwise ignored.
STDMETHODIMP CActiveXSite::OnPosRectChange(LPCRECT rc) {
    if (!rc)
        return E_POINTER;
    // The host window decides the size; the control gets it back.
    RECT client{};
    GetClientRect(m_hWnd, &client);
    return m_inPlace ? m_inPlace->SetObjectRects(&client, &client) : S_OK;
}

// One method answers for both the frame and IDocHostUIHandler, which declare it alike. The frame
// is offered without a handler too, so unlike the forwarding methods above this one has to check
// for null.
STDMETHODIMP CActiveXSite::EnableModeless(BOOL enable) {
    return m_uiHandler ? m_uiHandler->EnableModeless(enable) : S_OK;
}

// Zero fits GetTypeInfo, which has none to give.
STDMETHODIMP CActiveXSite::GetTypeInfoCount(UINT* count) {
    if (!count)
        return E_POINTER;
    *count = 0;
    return S_OK;
}

// Controls ask for ambient properties by fixed ids, so no name lookup is needed. Writes, method
// calls and reads without a place for the result are refused.
STDMETHODIMP CActiveXSite::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                                  UINT*) {
    if (!(flags & DISPATCH_PROPERTYGET) || !result)
        return DISP_E_MEMBERNOTFOUND;
    VariantInit(result);
    switch (id) {
    // Tells the control that it is running, not being edited in a designer.
    case DISPID_AMBIENT_USERMODE:
        result->vt = VT_BOOL;
        result->boolVal = VARIANT_TRUE;
        return S_OK;
    // In turn: the interface responds to input, no hatching, no grab handles, and the container
    // does not reflect messages.
    case DISPID_AMBIENT_UIDEAD:
    case DISPID_AMBIENT_SHOWHATCHING:
    case DISPID_AMBIENT_SHOWGRABHANDLES:
    case DISPID_AMBIENT_MESSAGEREFLECT:
        result->vt = VT_BOOL;
        result->boolVal = VARIANT_FALSE;
        return S_OK;
    // An ambient property reported as missing leaves the control to its own default.
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

CActiveXUI::CActiveXUI() = default;

// The handler pointer is counted by hand, so its reference is given back here.
CActiveXUI::~CActiveXUI() {
    ReleaseControl();
    if (m_uiHandler)
        m_uiHandler->Release();
}

// The result is an uncounted CActiveXUI pointer; a caller must cast it back to exactly that type.
void* CActiveXUI::GetInterface(const std::wstring& name) {
    if (name == L"ActiveX")
        return this;
    return CControlUI::GetInterface(name);
}

// Text starting with "{" is read as a class id, anything else as a program id such as
// "Shell.Explorer". On failure the former class stays, and a control already running is not
// replaced until CreateControl() runs again.
bool CActiveXUI::SetClsid(const std::wstring& text) {
    CLSID clsid{};
    const HRESULT hr = text.size() > 0 && text[0] == L'{' ? CLSIDFromString(text.c_str(), &clsid)
                                                          : CLSIDFromProgID(text.c_str(), &clsid);
    if (FAILED(hr)) {
        logger::doLog(logger::kError, L"activex class %s unknown, error 0x%08X", text.c_str(),
                               static_cast<unsigned>(hr));
        return false;
    }
    m_clsid = clsid;
    return true;
}

bool CActiveXUI::CreateControl(const CLSID& clsid) {
    m_clsid = clsid;
    return CreateControl();
}

// Replaces any control already there. True means it is active in place, though it may still be
// hidden.
bool CActiveXUI::CreateControl() {
    ReleaseControl();
    // Leaves before the attempt is recorded, so DoInit() or a later layout can try again once
    // there is a window.
    if (!m_pManager || !m_pManager->GetPaintWindow())
        return false;
    m_bCreateTried = true;
    // An unset class does count as an attempt: after setting one later, CreateControl() has to be
    // called explicitly.
    if (m_clsid == CLSID_NULL)
        return false;
    // m_site owns the reference the site starts with, and ReleaseControl() gives it back.
    m_site = new CActiveXSite(m_uiHandler);
    if (!m_site->open(m_clsid, m_pManager->GetPaintWindow(), m_rcItem)) {
        ReleaseControl();
        return false;
    }
    // SW_SHOWNA shows the window without activating it, so a new control does not take activation
    // from the one in use.
    ShowWindow(m_site->hostWindow(), isShown() ? SW_SHOWNA : SW_HIDE);
    return true;
}

void CActiveXUI::ReleaseControl() {
    if (!m_site)
        return;
    // Closing comes first, because it makes the control let go of the site. Should anything else
    // still hold a reference, the site outlives this call, but without control or window.
    m_site->close();
    m_site->Release();
    m_site = nullptr;
}

// Also false when the host window was destroyed from outside, although m_site is still set then.
bool CActiveXUI::IsCreated() const {
    return m_site && m_site->isActive();
}

HRESULT CActiveXUI::QueryControl(REFIID iid, void** out) const {
    if (m_site)
        return m_site->queryControl(iid, out);
    if (out)
        *out = nullptr;
    return E_FAIL;
}

HWND CActiveXUI::GetHostWindow() const {
    return m_site ? m_site->hostWindow() : nullptr;
}

void CActiveXUI::SetDocHostUIHandler(IDocHostUIHandler* handler) {
    // Counted before the old one is released, so that setting the same handler again cannot free
    // it. A control already created keeps the handler it was made with; the new one applies from
    // the next CreateControl().
    if (handler)
        handler->AddRef();
    if (m_uiHandler)
        m_uiHandler->Release();
    m_uiHandler = handler;
}

bool CActiveXUI::isShown() const {
    // An empty rectangle hides the host window: with left and right both 10 there is no width to
    // show.
    bool shown = IsVisible() && m_rcItem.right > m_rcItem.left && m_rcItem.bottom > m_rcItem.top;
    // Hidden ancestors hide the control too.
    for (CControlUI* p = m_pParent; p && shown; p = p->GetParent())
        shown = p->IsVisible();
    return shown;
}

void CActiveXUI::SetPos(const RECT& rc) {
    CControlUI::SetPos(rc);
    if (m_bDelayCreate && !m_bCreateTried) {
        // Made once, at the first layout; a failure is not retried at every one.
        CreateControl();
        // CreateControl() has already placed and shown the host window from m_rcItem, so nothing
        // is left to move.
        return;
    }
    if (const HWND host = GetHostWindow()) {
        // Stacking order and activation stay as they are. A changed size reaches the control
        // through WM_SIZE in hostProc().
        SetWindowPos(host, nullptr, m_rcItem.left, m_rcItem.top, m_rcItem.right - m_rcItem.left,
                     m_rcItem.bottom - m_rcItem.top, SWP_NOZORDER | SWP_NOACTIVATE);
        ShowWindow(host, isShown() ? SW_SHOWNA : SW_HIDE);
    }
}

// The base call comes first because isShown() asks IsVisible(). Showing the control has no effect
// on screen while an ancestor is hidden or the rectangle is empty.
void CActiveXUI::SetVisible(bool visible) {
    CControlUI::SetVisible(visible);
    if (const HWND host = GetHostWindow())
        ShowWindow(host, isShown() ? SW_SHOWNA : SW_HIDE);
}

// A delaycreate value that parseBool() rejects goes to the base class, as an unknown name does.
void CActiveXUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    bool flag = false;
    if (name == L"clsid")
        SetClsid(value);
    else if (name == L"delaycreate" && UIAttr::parseBool(value, flag))
        SetDelayCreate(flag);
    else
        CControlUI::SetAttribute(name, value);
}

// The place where a control without delayed creation is made. The flag keeps one created earlier
// by an explicit call from being released and made anew.
void CActiveXUI::DoInit() {
    if (!m_bDelayCreate && !m_bCreateTried)
        CreateControl();
}

}  // namespace windowkit
