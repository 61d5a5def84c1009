/*
 * Answers the questions the embedded browser control asks its host about appearance and about
 * window.external. GetHostInfo returns fixed flags, while GetExternal creates one dispatch object
 * on demand and hands out further references to it. The handler lives by its COM reference count
 * and gives up its own reference to the dispatch object when it goes.
 */
#include "assistant/ui/browser/CBrowserHostUIHandlerImpl.h"

#include "assistant/ui/browser/CExtenalDispatch.h"
#include "assistant/ui/browser/CWebBrowser.h"

namespace pubfunc {

CBrowserHostUIHandlerImpl::CBrowserHostUIHandlerImpl(IWebExternal* external, std::function<IWebBrowser2*()> browser,
                                                     const std::wstring& trustedUrl)
    : m_external(external), m_browser(std::move(browser)), m_trustedUrl(trustedUrl) {}

CBrowserHostUIHandlerImpl::~CBrowserHostUIHandlerImpl() {
    if (m_dispatch)
        m_dispatch->Release();
}

STDMETHODIMP CBrowserHostUIHandlerImpl::QueryInterface(REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDocHostUIHandler) {
        *out = static_cast<IDocHostUIHandler*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CBrowserHostUIHandlerImpl::AddRef() {
    return InterlockedIncrement(&m_refs);
}

STDMETHODIMP_(ULONG) CBrowserHostUIHandlerImpl::Release() {
    // The count is kept in a local because m_refs is gone once the object has deleted itself.
    const LONG refs = InterlockedDecrement(&m_refs);
    if (refs == 0)
        delete this;
    return refs;
}

STDMETHODIMP CBrowserHostUIHandlerImpl::GetHostInfo(DOCHOSTUIINFO* info) {
    if (!info)
        return E_POINTER;
    info->dwFlags = DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO | DOCHOSTUIFLAG_DIV_BLOCKDEFAULT |
                    DOCHOSTUIFLAG_CODEPAGELINKEDFONTS | DOCHOSTUIFLAG_THEME;
    info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
    return S_OK;
}

STDMETHODIMP CBrowserHostUIHandlerImpl::GetExternal(IDispatch** out) {
    if (!out)
        return E_POINTER;
    // The browser tells the address of its top-level document only: a frame
    // inside the trusted page is answered as the page (see the README).
    if (!m_dispatch) {
        // The new object starts with a count of 1, which this handler holds until its destructor.
        // The QueryInterface below adds a separate reference for the caller, so a page may keep
        // the object longer than the handler lives.
        m_dispatch = new CExtenalDispatch(
            m_external, [browser = m_browser] { return documentUrlOf(browser ? browser() : nullptr); }, m_trustedUrl);
    }
    return m_dispatch->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
}

}  // namespace pubfunc
