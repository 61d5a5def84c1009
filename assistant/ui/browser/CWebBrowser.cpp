/*
 * Hosts a WebBrowser control in a kit window and wraps its COM interfaces in plain calls. create
 * builds the host, fetches IWebBrowser2 and then connects the event sink; the other operations
 * depend on that interface pointer and do nothing useful while it is null. Events come back from
 * the control through Invoke and are passed to the receiver stored by advise. Script calls and
 * address queries go through the document currently loaded, so their answers change as the page
 * navigates.
 */
#include "assistant/ui/browser/CWebBrowser.h"

#include "assistant/ui/browser/CBrowserHostUIHandlerImpl.h"
#include "assistant/ui/browser/IWebEvent.h"
#include "utility/log/logger.h"
#include "windowkit/UIActiveX.h"
#include "windowkit/UIManager.h"

#include <exdispid.h>
#include <mshtml.h>
#include <ocidl.h>

using Microsoft::WRL::ComPtr;
using utility::logger;

namespace pubfunc {

namespace {

// A BSTR VARIANT that frees itself.
struct BstrVariant {
    VARIANT v;
    explicit BstrVariant(const std::wstring& text) {
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    }
    ~BstrVariant() { VariantClear(&v); }
};

}  // namespace

CWebBrowser::CWebBrowser() = default;

CWebBrowser::~CWebBrowser() {
    // The sink is not reference counted, so the control has to be told to forget this object
    // before it disappears. A zero cookie means that no connection was made.
    if (m_browser && m_cookie) {
        ComPtr<IConnectionPointContainer> container;
        ComPtr<IConnectionPoint> point;
        if (SUCCEEDED(m_browser.As(&container)) &&
            SUCCEEDED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point)))
            point->Unadvise(m_cookie);
    }
    // Both interface pointers are released here, before m_host is destroyed with the other
    // members.
    m_activeObject.Reset();
    m_browser.Reset();
}

bool CWebBrowser::create(windowkit::CPaintManagerUI* manager, const RECT* rect, IWebEvent* events,
                         IWebExternal* external, const std::wstring& trustedUrl) {
    const HWND parent = manager ? manager->GetPaintWindow() : nullptr;
    RECT rc{};
    if (rect)
        rc = *rect;
    else if (parent)
        GetClientRect(parent, &rc);

    m_host = std::make_unique<windowkit::CActiveXUI>();
    m_host->SetClsid(CLSID_WebBrowser);
    if (external) {
        // The lambda looks m_browser up at each call because the pointer is still null at this
        // point; it is filled by QueryControl further down. The handler's count starts at 0, so
        // there is no reference to release here.
        auto* handler = new CBrowserHostUIHandlerImpl(external, [this] { return m_browser.Get(); }, trustedUrl);
        m_host->SetDocHostUIHandler(handler);
    }
    m_host->SetManager(manager, nullptr);
    m_host->SetDelayCreate(false);
    m_host->SetPos(rc);
    if (!parent || !m_host->CreateControl()) {
        logger::doLog(logger::kError, L"create webbrowser error. lastError = %d", static_cast<int>(GetLastError()));
        m_host.reset();
        return false;
    }
    if (FAILED(m_host->QueryControl(IID_IWebBrowser2, reinterpret_cast<void**>(m_browser.GetAddressOf())))) {
        logger::doLog(logger::kError, L"get web Control error. lastError = %d", static_cast<int>(GetLastError()));
        m_browser.Reset();
        return false;
    }
    m_browser.As(&m_activeObject);
    // Files dropped on the page go to the main window, never into the page.
    m_browser->put_RegisterAsDropTarget(VARIANT_FALSE);
    // The result is not passed on: create still answers true when the events could not be
    // connected.
    advise(events);
    return true;
}

bool CWebBrowser::advise(IWebEvent* events) {
    if (!events)
        return true;
    if (!m_browser)
        return false;
    ComPtr<IConnectionPointContainer> container;
    ComPtr<IConnectionPoint> point;
    if (FAILED(m_browser.As(&container)) || FAILED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point)))
        return false;
    DWORD cookie = 0;
    if (FAILED(point->Advise(static_cast<IDispatch*>(this), &cookie)))
        return false;
    // Cookie and receiver are stored only after Advise succeeded, so a failed attempt leaves the
    // cookie at 0 and the destructor has nothing to disconnect. An event arriving during Advise
    // finds no receiver and is answered with S_OK.
    m_cookie = cookie;
    m_events = events;
    return true;
}

void CWebBrowser::activate() {
    if (!m_browser)
        return;
    ComPtr<IOleInPlaceActiveObject> active;
    // Activation has two independent parts. The control is first told that its frame and document
    // windows are active; then the document's first view is made UI active, which is what takes
    // the keyboard. Without a document the second part is skipped.
    if (SUCCEEDED(m_browser.As(&active))) {
        active->OnFrameWindowActivate(TRUE);
        active->OnDocWindowActivate(TRUE);
    }
    ComPtr<IDispatch> document;
    ComPtr<IOleDocument> oleDocument;
    ComPtr<IEnumOleDocumentViews> views;
    if (FAILED(m_browser->get_Document(&document)) || !document || FAILED(document.As(&oleDocument)) ||
        FAILED(oleDocument->EnumViews(&views, nullptr)) || !views)
        return;
    ComPtr<IOleDocumentView> view;
    ULONG fetched = 0;
    if (views->Next(1, &view, &fetched) == S_OK && view)
        view->UIActivate(TRUE);
}

// The caller owns the returned VARIANT and has to clear it, since it may hold a string or an
// object reference.
VARIANT CWebBrowser::callScript(const std::wstring& name, const std::vector<std::wstring>& args) {
    VARIANT result;
    VariantInit(&result);
    if (!m_browser)
        return result;
    ComPtr<IDispatch> document;
    ComPtr<IHTMLDocument2> html;
    ComPtr<IDispatch> script;
    if (FAILED(m_browser->get_Document(&document)) || !document || FAILED(document.As(&html)) ||
        FAILED(html->get_Script(&script)) || !script)
        return result;
    DISPID id = 0;
    // GetIDsOfNames takes a non-const string pointer, hence the writable copy of the name.
    std::wstring member = name;
    LPOLESTR names[] = {&member[0]};
    if (FAILED(script->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &id)))
        return result;

    std::vector<VARIANT> values(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        // DISPPARAMS wants positional arguments in reverse order. With the arguments a, b, c, i =
        // 0 puts a into values[2] and i = 2 puts c into values[0].
        VARIANT& v = values[args.size() - 1 - i];  // the last argument first
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocStringLen(args[i].data(), static_cast<UINT>(args[i].size()));
    }
    DISPPARAMS params{};
    params.rgvarg = values.empty() ? nullptr : values.data();
    params.cArgs = static_cast<UINT>(values.size());
    EXCEPINFO exception{};
    UINT argErr = static_cast<UINT>(-1);
    VARIANT answer;
    VariantInit(&answer);
    const HRESULT hr = script->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &answer, &exception, &argErr);
    // Invoke leaves the arguments with the caller, so their strings are freed here whether or not
    // the call succeeded. The exception strings belong to the caller as well, and SysFreeString
    // accepts those that stayed null.
    for (VARIANT& v : values)
        VariantClear(&v);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    if (SUCCEEDED(hr))
        return answer;
    VariantClear(&answer);
    return result;
}

void CWebBrowser::navigate(const std::wstring& url) {
    if (!m_browser)
        return;
    BstrVariant target(L"_self");
    BstrVariant headers(L"Content-Type: application/x-www-form-urlencoded");
    // An empty postData makes Navigate send a GET request, so the header above accompanies no
    // body.
    VARIANT postData;
    VariantInit(&postData);
    BSTR address = SysAllocStringLen(url.data(), static_cast<UINT>(url.size()));
    m_browser->Navigate(address, nullptr, &target.v, &postData, &headers.v);
    SysFreeString(address);
}

std::wstring documentUrlOf(IWebBrowser2* browser) {
    if (!browser)
        return std::wstring();
    ComPtr<IDispatch> document;
    ComPtr<IHTMLDocument2> html;
    BSTR url = nullptr;
    if (FAILED(browser->get_Document(&document)) || !document || FAILED(document.As(&html)) ||
        FAILED(html->get_URL(&url)) || !url)
        return std::wstring();
    // The BSTR from get_URL belongs to the caller, so it is copied by its stored length and then
    // freed.
    std::wstring out(url, SysStringLen(url));
    SysFreeString(url);
    return out;
}

std::wstring CWebBrowser::documentUrl() const {
    return documentUrlOf(m_browser.Get());
}

HWND CWebBrowser::hostWindow() const {
    return m_host ? m_host->GetHostWindow() : nullptr;
}

bool CWebBrowser::translateAccelerator(MSG* msg) {
    // S_OK means that the control consumed the key. Any other answer gives false, as does a
    // control without the in-place interface, and the message stays with the caller.
    return m_activeObject && m_activeObject->TranslateAccelerator(msg) == S_OK;
}

STDMETHODIMP CWebBrowser::QueryInterface(REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    // DWebBrowserEvents2 is a dispatch interface with no vtable methods of its own: its events
    // arrive through IDispatch::Invoke, so the same pointer serves all three identifiers.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == DIID_DWebBrowserEvents2) {
        *out = static_cast<IDispatch*>(this);
        // No AddRef is needed, as this object ignores reference counts and lives as long as its
        // owner keeps it.
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP CWebBrowser::Invoke(DISPID dispId, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                 VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) {
    if (!m_events)
        return S_OK;
    return m_events->onBrowserEvent(dispId, riid, lcid, flags, params, result, excepInfo, argErr);
}

}  // namespace pubfunc
