#pragma once

#include <windows.h>
#include <oaidl.h>

#include <functional>
#include <string>

namespace pubfunc {

class IWebExternal;

// What a page sees as window.external: names and calls go to the owner's
// IWebExternal. Only a document of the trusted origin may use it; any other
// page is refused with E_ACCESSDENIED and nothing runs.
class CExtenalDispatch : public IDispatch {
public:
    // callerUrl answers the address of the document that calls; trustedUrl
    // is any address of the origin whose pages are answered.
    CExtenalDispatch(IWebExternal* receiver, std::function<std::wstring()> callerUrl, const std::wstring& trustedUrl);
    CExtenalDispatch(const CExtenalDispatch&) = delete;
    CExtenalDispatch& operator=(const CExtenalDispatch&) = delete;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID dispId, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* excepInfo, UINT* argErr) override;

private:
    virtual ~CExtenalDispatch() = default;
    bool callerTrusted() const;

    LONG m_refs = 1;
    IWebExternal* m_receiver;
    std::function<std::wstring()> m_callerUrl;
    std::wstring m_trustedOrigin;
};

}  // namespace pubfunc
