#pragma once

#include <windows.h>

#include <string>

namespace pubfunc {

class IWebExternal;

// The test variant only (ZP_PAGE_CALL_STANDIN, never set in a shipped build).
// Wine has no HTML engine, so no page script ever reaches window.external
// there. The scenario tests play the page instead: they send the main window
// WM_COPYDATA with dwData kPageCallData and the UTF-16 text
// "command\nargument\n...", which goes through the same window.external
// dispatch (origin check, name lookup, argument order) as a page's call.
const ULONG_PTR kPageCallData = 0x5A50;

// The door's answers to WM_COPYDATA. A window without the door answers 0.
const LRESULT kPageCallDone = 0x5A51;     // the command was found and ran
const LRESULT kPageCallRefused = 0x5A52;  // no page call, an unknown name, or refused by the dispatch

// Makes the call for a document at pageUrl. The command's own answer (S_OK,
// also for a call it ignored) is what a page's script would get; the HRESULT
// of a refusal is logged.
LRESULT pageCall(const COPYDATASTRUCT& data, IWebExternal* page, const std::wstring& pageUrl);

}  // namespace pubfunc
