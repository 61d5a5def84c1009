#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assistant/ui/browser/IWebEvent.h"
#include "utility/thread/Timer.h"

namespace pubfunc {
class CWebBrowser;
class IWebExternal;
}
namespace windowkit {
class CPaintManagerUI;
}

// One page of a web service in its own browser, as the game center and the
// package center show theirs: created hidden, reloaded behind the loading
// animation, shown once loaded but never sooner than a delay after a reload,
// and never opening other windows or error pages. Main thread only.
class ZPWebPage : public pubfunc::IWebEvent {
public:
    // Delay after a reload before the page may show, so that a half-drawn
    // page never flashes.
    static const UINT kReloadDelayMs = 500;

    // Set by the main window: the page has loaded / a reload started.
    std::function<void()> onPageLoaded;
    std::function<void()> onPageLoading;
    // Opens an address in the default browser.
    std::function<bool(const std::wstring&)> openUrl;

    // Creates the browser in manager's window at rect, hidden, and loads the
    // page. False when the browser could not be made.
    bool createPage(windowkit::CPaintManagerUI* manager, const RECT& rect);
    // Reloads; an empty url means the page's address. Ignored while a reload
    // is under way, and for an address of another site.
    void refresh(const std::wstring& url);
    pubfunc::CWebBrowser* browser() const { return browser_.get(); }
    bool loaded() const { return loaded_; }

    HRESULT onBrowserEvent(DISPID dispId, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* excepInfo, UINT* argErr) override;

    // A command's text answer: the VARIANT cleared, then a new BSTR.
    static void setText(VARIANT* result, const std::wstring& text);
    // The command "getVersion" of both pages: the assistant's version number.
    static void answerVersion(VARIANT* result);

protected:
    // external answers the page's window.external; loadedLog is the log line
    // of a completed document.
    ZPWebPage(std::wstring address, pubfunc::IWebExternal* external, const wchar_t* loadedLog);
    ~ZPWebPage();
    ZPWebPage(const ZPWebPage&) = delete;
    ZPWebPage& operator=(const ZPWebPage&) = delete;

    // Calls a script function of the page; skipped while there is no browser.
    void callPage(const std::wstring& name, const std::vector<std::wstring>& args);
    // The command "otherCommand" (kind, value): kind "1" opens value when it
    // is a web address; the text comes from a page.
    void otherCommand(const std::vector<std::wstring>& args);

private:
    void onPageTimer();

    std::wstring address_;
    pubfunc::IWebExternal* external_;
    const wchar_t* loadedLog_;
    std::unique_ptr<pubfunc::CWebBrowser> browser_;
    bool loaded_ = false;
    utility::Timer pageTimer_;
};
