#pragma once

#include <windows.h>

#include <string>

namespace pubfunc {

class IWebExternal;

// Test builds only (ZP_PAGE_CALL_STANDIN, never set in a shipped build).
// Wine has no HTML engine, so no page script ever reaches window.external
// there. The scenario tests play the page instead: they send the main window
// WM_COPYDATA with dwData kPageCallData and the UTF-16 text
// "command\nargument\n...", which goes through the same window.external
// dispatch (origin check, name lookup, argument order) as a page's call.
const ULONG_PTR kPageCallData = 0x5A50;

// Makes the call for a document at pageUrl; answers the dispatch's HRESULT,
// E_INVALIDARG for a message that is no page call.
HRESULT pageCall(const COPYDATASTRUCT& data, IWebExternal* page, const std::wstring& pageUrl);

}  // namespace pubfunc
