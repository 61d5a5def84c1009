#include "assistant/ui/browser/CExtenalDispatch.h"

#include "assistant/ui/browser/IWebExternal.h"
#include "assistant/ui/browser/WebOrigin.h"
#include "utility/log/logger.h"

#include <vector>

namespace pubfunc {

namespace {

// The pages send strings; anything else is taken as its text, and what has
// no text (objects, null) as an empty string.
std::wstring argumentText(const VARIANT& v) {
    if (v.vt == VT_BSTR)
        return v.bstrVal ? std::wstring(v.bstrVal, SysStringLen(v.bstrVal)) : std::wstring();
    VARIANT text;
    VariantInit(&text);
    std::wstring out;
    if (SUCCEEDED(VariantChangeType(&text, const_cast<VARIANT*>(&v), VARIANT_ALPHABOOL, VT_BSTR)) && text.bstrVal)
        out.assign(text.bstrVal, SysStringLen(text.bstrVal));
    VariantClear(&text);
    return out;
}

}  // namespace

CExtenalDispatch::CExtenalDispatch(IWebExternal* receiver, std::function<std::wstring()> callerUrl,
                                   const std::wstring& trustedUrl)
    : m_receiver(receiver), m_callerUrl(std::move(callerUrl)), m_trustedOrigin(webOrigin(trustedUrl)) {}

STDMETHODIMP CExtenalDispatch::QueryInterface(REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CExtenalDispatch::AddRef() {
    return InterlockedIncrement(&m_refs);
}

STDMETHODIMP_(ULONG) CExtenalDispatch::Release() {
    const LONG refs = InterlockedDecrement(&m_refs);
    if (refs == 0)
        delete this;
    return refs;
}

// The commands install games and open addresses: a page of any other site
// that ends up in the browser (a link, a redirect, an advertisement frame)
// must not reach them.
bool CExtenalDispatch::callerTrusted() const {
    const std::wstring url = m_callerUrl ? m_callerUrl() : std::wstring();
    if (!m_trustedOrigin.empty() && webOrigin(url) == m_trustedOrigin)
        return true;
    utility::logger::doLog(utility::logger::kError, L"window.external refused for page %s", url.c_str());
    return false;
}

STDMETHODIMP CExtenalDispatch::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (count > 0 && (!names || !ids))
        return E_POINTER;
    if (!callerTrusted())
        return E_ACCESSDENIED;
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
        LONG id = -1;
        hr = m_receiver->getIdOfName(names[i], id);
        ids[i] = id;
    }
    return hr;
}

STDMETHODIMP CExtenalDispatch::Invoke(DISPID dispId, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                      EXCEPINFO*, UINT*) {
    if (!callerTrusted())
        return E_ACCESSDENIED;
    if ((flags & DISPATCH_PROPERTYGET) && result) {
        VariantInit(result);
        result->vt = VT_BOOL;
        result->boolVal = 1;
    }
    if (!(flags & DISPATCH_METHOD))
        return DISP_E_MEMBERNOTFOUND;
    std::vector<std::wstring> args;
    if (params && params->rgvarg) {
        // DISPPARAMS holds the named arguments first, then the positional ones
        // last to first.
        for (UINT i = params->cArgs; i > params->cNamedArgs; --i)
            args.push_back(argumentText(params->rgvarg[i - 1]));
    }
    return m_receiver->invoke(dispId, args, result);
}

}  // namespace pubfunc
