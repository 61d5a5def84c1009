#pragma once

#include <windows.h>
#include <exdisp.h>
#include <mshtmhst.h>

#include <functional>
#include <string>

namespace pubfunc {

class CExtenalDispatch;
class IWebExternal;

// The page host's customisation: no context menu, no 3-D border or scroll
// bars, files dropped on the page are not opened, and window.external is the
// owner's command table (created on the first request, then reused).
// window.external answers while the document that browser answers (null:
// none yet) is of trustedUrl's origin.
class CBrowserHostUIHandlerImpl : public IDocHostUIHandler {
public:
    CBrowserHostUIHandlerImpl(IWebExternal* external, std::function<IWebBrowser2*()> browser,
                              const std::wstring& trustedUrl);
    CBrowserHostUIHandlerImpl(const CBrowserHostUIHandlerImpl&) = delete;
    CBrowserHostUIHandlerImpl& operator=(const CBrowserHostUIHandlerImpl&) = delete;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    STDMETHODIMP ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override { return S_OK; }
    STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* info) override;
    STDMETHODIMP ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                        IOleInPlaceUIWindow*) override {
        return S_OK;
    }
    STDMETHODIMP HideUI() override { return S_OK; }
    STDMETHODIMP UpdateUI() override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    STDMETHODIMP TranslateAccelerator(LPMSG, const GUID*, DWORD) override { return S_OK; }
    STDMETHODIMP GetOptionKeyPath(LPOLESTR*, DWORD) override { return S_FALSE; }
    STDMETHODIMP GetDropTarget(IDropTarget*, IDropTarget**) override { return S_FALSE; }
    STDMETHODIMP GetExternal(IDispatch** out) override;
    STDMETHODIMP TranslateUrl(DWORD, LPWSTR, LPWSTR*) override { return S_FALSE; }
    STDMETHODIMP FilterDataObject(IDataObject*, IDataObject**) override { return S_FALSE; }

private:
    virtual ~CBrowserHostUIHandlerImpl();

    LONG m_refs = 0;  // the host takes the first reference
    CExtenalDispatch* m_dispatch = nullptr;
    IWebExternal* m_external;
    std::function<IWebBrowser2*()> m_browser;
    std::wstring m_trustedUrl;
};

}  // namespace pubfunc
