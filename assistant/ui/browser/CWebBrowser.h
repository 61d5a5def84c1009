#pragma once

#include <windows.h>
#include <exdisp.h>
#include <oaidl.h>
#include <wrl/client.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace windowkit {
class CActiveXUI;
class CPaintManagerUI;
}

namespace pubfunc {

class IWebEvent;
class IWebExternal;

// The address of the document browser shows; empty without a browser, while
// no document is loaded, or for a document that is not a page.
std::wstring documentUrlOf(IWebBrowser2* browser);

// One embedded Internet Explorer page in a child window of a kit window,
// over the kit's ActiveX host. It is itself the DWebBrowserEvents2 sink and
// hands every event to its IWebEvent receiver. Owned by whoever created it;
// not reference counted (AddRef and Release only answer). Main thread only.
// Every operation returns at once when the control could not be created.
class CWebBrowser : public IDispatch {
public:
    CWebBrowser();
    virtual ~CWebBrowser();
    CWebBrowser(const CWebBrowser&) = delete;
    CWebBrowser& operator=(const CWebBrowser&) = delete;

    // Hosts the control in manager's window at rect (client coordinates; null:
    // the whole client area), hidden. events and external may be null;
    // window.external answers only documents of trustedUrl's origin. False
    // when the host window or the control could not be made.
    bool create(windowkit::CPaintManagerUI* manager, const RECT* rect, IWebEvent* events, IWebExternal* external,
                const std::wstring& trustedUrl);
    // Connects events to DWebBrowserEvents2; a null receiver connects nothing.
    bool advise(IWebEvent* events);
    // Gives the page the keyboard focus.
    void activate();
    // Calls the page's global script function name with args (first first);
    // an empty VARIANT when anything fails.
    VARIANT callScript(const std::wstring& name, const std::vector<std::wstring>& args);
    void navigate(const std::wstring& url);
    // The address of the document shown; empty while none is loaded.
    std::wstring documentUrl() const;

    HWND hostWindow() const;
    bool isCreated() const { return m_browser != nullptr; }
    // The kit's message loop offers every message here so that keys typed
    // into the page reach it; true when the page used it.
    bool translateAccelerator(MSG* msg);

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override { return 1; }
    STDMETHODIMP_(ULONG) Release() override { return 0; }
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID dispId, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* excepInfo, UINT* argErr) override;

private:
    std::unique_ptr<windowkit::CActiveXUI> m_host;
    Microsoft::WRL::ComPtr<IWebBrowser2> m_browser;
    DWORD m_cookie = 0;
    IWebEvent* m_events = nullptr;
    Microsoft::WRL::ComPtr<IOleInPlaceActiveObject> m_activeObject;
};

}  // namespace pubfunc
