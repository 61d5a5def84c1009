/*
 * Calls a member of the external object by name, as a script host would: the name is resolved to
 * an id, the id is invoked with string arguments, and the result is handed back as text.
 */
#include "tests/assistant/ui/browser/ExternalCall.h"

#include "assistant/ui/browser/CExtenalDispatch.h"

namespace uitest {

HRESULT callExternal(pubfunc::IWebExternal* receiver, const std::wstring& pageUrl, const wchar_t* name,
                     const std::vector<std::wstring>& args, std::wstring* text) {
    auto* external = new pubfunc::CExtenalDispatch(receiver, [pageUrl] { return pageUrl; }, pageUrl);
    std::wstring member = name;
    LPOLESTR names[] = {&member[0]};
    DISPID id = 0;
    HRESULT hr = external->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    // DISPPARAMS holds the arguments last first.
    std::vector<VARIANT> values(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        // With three arguments, args[0] lands in values[2] and args[2] in values[0].
        VARIANT& v = values[args.size() - 1 - i];
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(args[i].c_str());
    }
    DISPPARAMS params{values.empty() ? nullptr : values.data(), nullptr, static_cast<UINT>(values.size()), 0};
    VARIANT result;
    VariantInit(&result);
    if (SUCCEEDED(hr))
        hr = external->Invoke(id, IID_NULL, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &params, &result, nullptr,
                              nullptr);
    // A failed lookup skips Invoke and leaves result VT_EMPTY, so the caller gets the placeholder
    // along with the failing HRESULT.
    if (text)
        *text = result.vt == VT_BSTR ? std::wstring(result.bstrVal) : L"(not text)";
    // The caller owns the argument strings, so they are freed here even when Invoke never ran.
    for (VARIANT& v : values)
        VariantClear(&v);
    VariantClear(&result);
    external->Release();
    return hr;
}

}  // namespace uitest
