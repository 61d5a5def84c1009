#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assistant/ui/browser/IWebEvent.h"
#include "assistant/ui/browser/IWebExternal.h"
#include "utility/thread/Timer.h"

namespace pubfunc {
class CWebBrowser;
}
namespace windowkit {
class CPaintManagerUI;
}

// One page of a web service in its own browser, as the game center and the
// package center show theirs: created hidden, reloaded behind the loading
// animation, shown once loaded but never sooner than a delay after a reload,
// and never opening other windows or error pages. The page's
// window.external is the page's table of commands. Main thread only.
class ZPWebPage : public pubfunc::IWebEvent, public pubfunc::IWebExternal {
public:
    // A command's arguments, in page order.
    using Args = std::vector<std::wstring>;
    // One command the page calls by name. It runs only with at least
    // minArgs arguments; a shorter call does nothing but log and still
    // answers S_OK. countLog, when set, is logged with the argument count
    // as the call arrives.
    struct Command {
        const wchar_t* name;
        LONG id;
        size_t minArgs;
        std::function<void(const Args& args, VARIANT* result)> run;
        const wchar_t* countLog = nullptr;
    };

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
    // Names are compared exactly; an unknown one gets the id -1.
    HRESULT getIdOfName(const wchar_t* name, LONG& id) override;
    HRESULT invoke(LONG id, const std::vector<std::wstring>& args, VARIANT* result) override;

    // A command's text answer: the VARIANT cleared, then a new BSTR.
    static void setText(VARIANT* result, const std::wstring& text);

protected:
    // loadedLog is the log line of a completed document; commands answer
    // the page's window.external.
    ZPWebPage(std::wstring address, const wchar_t* loadedLog, std::vector<Command> commands);
    ~ZPWebPage();
    ZPWebPage(const ZPWebPage&) = delete;
    ZPWebPage& operator=(const ZPWebPage&) = delete;

    // Calls a script function of the page; skipped while there is no browser.
    void callPage(const std::wstring& name, const std::vector<std::wstring>& args);
    // The commands both pages have, under their ids on each page; page is
    // the page being made.
    // "getVersion": the assistant's version number.
    static Command versionCommand(LONG id);
    // "otherCommand" (kind, value): kind "1" opens value when it is a web
    // address; the text comes from a page.
    static Command otherCommand(ZPWebPage* page, LONG id);
    // "reFresh" (url, optional), logging log first.
    static Command refreshCommand(ZPWebPage* page, LONG id, const wchar_t* log);

private:
    void onPageTimer();

    std::wstring address_;
    const wchar_t* loadedLog_;
    std::vector<Command> commands_;
    std::unique_ptr<pubfunc::CWebBrowser> browser_;
    bool loaded_ = false;
    utility::Timer pageTimer_;
};
