#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace pubfunc {
class IWebExternal;
}

namespace uitest {

// window.external.<name>(args...) as the script of a document at pageUrl
// calls it, through the browser's IDispatch; text receives a text answer
// ("(not text)" for any other).
HRESULT callExternal(pubfunc::IWebExternal* receiver, const std::wstring& pageUrl, const wchar_t* name,
                     const std::vector<std::wstring>& args, std::wstring* text = nullptr);

}  // namespace uitest
