#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>
#include <vector>

namespace pubfunc {

// Receives the page's window.external calls. The owner of a page (the game
// center, the package center) keeps the command table.
class IWebExternal {
public:
    // A known name gives its command id; an unknown one sets id to -1 and
    // answers DISP_E_UNKNOWNNAME.
    virtual HRESULT getIdOfName(const wchar_t* name, LONG& id) = 0;
    // args in the page's order; result may be null. The answer goes back to
    // the script engine unchanged.
    virtual HRESULT invoke(LONG id, const std::vector<std::wstring>& args, VARIANT* result) = 0;

protected:
    ~IWebExternal() = default;
};

}  // namespace pubfunc
