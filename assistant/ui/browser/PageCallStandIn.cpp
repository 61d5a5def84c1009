/*
 * Splits the text of a WM_COPYDATA message at line feeds and plays the script engine's two steps
 * on a new dispatch object: the first part is looked up as a name, and the others become the
 * arguments of the call. The call is made only when the lookup succeeded, and a failure of either
 * step ends in kPageCallRefused.
 */
#include "assistant/ui/browser/PageCallStandIn.h"

#include <oleauto.h>

#include <vector>

#include "assistant/ui/browser/CExtenalDispatch.h"
#include "utility/log/logger.h"

using utility::logger;

namespace pubfunc {

LRESULT pageCall(const COPYDATASTRUCT& data, IWebExternal* page, const std::wstring& pageUrl) {
    if (data.dwData != kPageCallData || !data.lpData || data.cbData % sizeof(wchar_t) != 0 || !page)
        return kPageCallRefused;
    // The length comes from cbData, so the sender's text needs no terminating zero.
    const std::wstring text(static_cast<const wchar_t*>(data.lpData), data.cbData / sizeof(wchar_t));
    std::vector<std::wstring> parts;
    // There is at least one part, so parts[0] exists even for an empty text. "a\nb\n" gives "a",
    // "b" and an empty third part, which counts as an argument.
    for (size_t start = 0;;) {
        const size_t end = text.find(L'\n', start);
        parts.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
    logger::doLog(logger::kPerf, L"page call stand-in: %s", parts[0].c_str());

    auto* external = new CExtenalDispatch(page, [pageUrl] { return pageUrl; }, pageUrl);
    LPOLESTR names[] = {&parts[0][0]};
    DISPID id = 0;
    HRESULT hr = external->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    // Script engines pass the arguments last first.
    std::vector<VARIANT> values(parts.size() - 1);
    // With two arguments, parts[1] lands in values[1] and parts[2] in values[0].
    for (size_t i = 1; i < parts.size(); ++i) {
        VARIANT& v = values[values.size() - i];
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(parts[i].c_str());
    }
    DISPPARAMS params{values.empty() ? nullptr : values.data(), nullptr, static_cast<UINT>(values.size()), 0};
    VARIANT result;
    VariantInit(&result);
    if (SUCCEEDED(hr))
        hr = external->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
    for (VARIANT& v : values)
        VariantClear(&v);
    VariantClear(&result);
    external->Release();
    if (FAILED(hr)) {
        logger::doLog(logger::kError, L"page call stand-in: %s refused, hr = 0x%08x", parts[0].c_str(),
                      static_cast<unsigned>(hr));
        return kPageCallRefused;
    }
    return kPageCallDone;
}

}  // namespace pubfunc
