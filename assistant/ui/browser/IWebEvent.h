#pragma once

#include <windows.h>
#include <oaidl.h>

namespace pubfunc {

// Receives every DWebBrowserEvents2 event of a page, with the arguments of
// IDispatch::Invoke as the browser delivered them (params in reverse order).
class IWebEvent {
public:
    virtual HRESULT onBrowserEvent(DISPID dispId, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) = 0;

protected:
    ~IWebEvent() = default;
};

}  // namespace pubfunc
