/*
 * Runs one embedded page: its script calls go through a command table, and its reloads are paced
 * by a timer. A reload clears loaded_, hides the host window, navigates and starts pageTimer_,
 * while a completed document sets loaded_. Whichever comes last, the end of the delay or the
 * completed document, calls onPageLoaded.
 */
#include "assistant/ui/browser/ZPWebPage.h"

#include <exdispid.h>

#include "assistant/services/WebServices.h"
#include "assistant/ui/browser/CWebBrowser.h"
#include "assistant/ui/browser/WebOrigin.h"
#include "utility/log/logger.h"
#include "utility/system/usystem.h"
#include "utility/thread/Runable.h"

using utility::logger;

namespace {

// NewWindow2 and NavigateError carry their Cancel flag as the first argument,
// which DISPPARAMS holds last.
void cancelEvent(DISPPARAMS* params) {
    if (!params || params->cArgs == 0)
        return;
    // Only a by-reference boolean is written; an argument of another type stays as it is.
    VARIANT& cancel = params->rgvarg[0];
    if (cancel.vt == (VT_BYREF | VT_BOOL) && cancel.pboolVal)
        *cancel.pboolVal = VARIANT_TRUE;
}

}  // namespace

ZPWebPage::ZPWebPage(std::wstring address, const wchar_t* loadedLog, std::vector<Command> commands)
    : openUrl(&utility::usystem::openUrl),
      address_(std::move(address)),
      loadedLog_(loadedLog),
      commands_(std::move(commands)) {}

// The timer's task points at this page, so it is stopped before the members go.
ZPWebPage::~ZPWebPage() {
    pageTimer_.killTimer();
}

// The VARIANT must be initialised already, because VariantClear frees whatever its type says it
// holds.
void ZPWebPage::setText(VARIANT* result, const std::wstring& text) {
    if (!result)
        return;
    VariantClear(result);
    result->vt = VT_BSTR;
    result->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

HRESULT ZPWebPage::getIdOfName(const wchar_t* name, LONG& id) {
    id = -1;
    for (const Command& command : commands_) {
        if (name && wcscmp(name, command.name) == 0) {
            id = command.id;
            return S_OK;
        }
    }
    return DISP_E_UNKNOWNNAME;
}

// Commands are found by their id, not by their place in the table. The count is logged before the
// length check, so calls that are too short show up in the log as well.
HRESULT ZPWebPage::invoke(LONG id, const std::vector<std::wstring>& args, VARIANT* result) {
    for (const Command& command : commands_) {
        if (command.id != id)
            continue;
        if (command.countLog)
            logger::doLog(logger::kPerf, command.countLog, static_cast<int>(args.size()));
        // This check lets a run function index args below its minArgs without a test of its own,
        // as otherCommand does with args[0] and args[1].
        if (args.size() < command.minArgs)
            logger::doLog(logger::kPerf, L"not all of args in");
        else
            command.run(args, result);
        return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
}

ZPWebPage::Command ZPWebPage::versionCommand(LONG id) {
    return {L"getVersion", id, 0, [](const Args&, VARIANT* result) {
                logger::doLog(logger::kPerf, L"getVersion ");
                setText(result, L"010013");
            }};
}

// The page is still being constructed here, so the lambda only keeps its pointer. openUrl is read
// when the command runs, which means a function set later is the one used.
ZPWebPage::Command ZPWebPage::otherCommand(ZPWebPage* page, LONG id) {
    return {L"otherCommand", id, 2, [page](const Args& args, VARIANT*) {
                if (args[0] != L"1" || !page->openUrl)
                    return;
                if (webservices::isWebAddress(args[1]))
                    page->openUrl(args[1]);
                else
                    logger::doLog(logger::kError, L"otherCommand refused address %s", args[1].c_str());
            }};
}

// Only the pointer to log is kept, so the text must live as long as the command.
ZPWebPage::Command ZPWebPage::refreshCommand(ZPWebPage* page, LONG id, const wchar_t* log) {
    return {L"reFresh", id, 0, [page, log](const Args& args, VARIANT*) {
                logger::doLog(logger::kPerf, L"%s", log);
                page->refresh(args.empty() ? std::wstring() : args[0]);
            }};
}

bool ZPWebPage::createPage(windowkit::CPaintManagerUI* manager, const RECT& rect) {
    auto browser = std::make_unique<pubfunc::CWebBrowser>();
    if (!browser->create(manager, &rect, this, this, address_))
        return false;
    // browser_ is set only after create succeeded, so the other methods see either null or a
    // created browser.
    browser_ = std::move(browser);
    browser_->navigate(address_);
    if (HWND host = browser_->hostWindow()) {
        MoveWindow(host, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
        ShowWindow(host, SW_HIDE);
    }
    return true;
}

void ZPWebPage::refresh(const std::wstring& url) {
    logger::doLog(logger::kPerf, L"game refresh");
    // A second refresh within the 500 ms delay is dropped. After that a new one is accepted, even
    // if the document has not completed yet.
    if (pageTimer_.running()) {
        logger::doLog(logger::kPerf, L"time running");
        return;
    }
    // Emptiness is tested separately because two addresses without an http or https origin would
    // both give an empty text and compare as equal.
    const std::wstring address = url.empty() ? address_ : url;
    // The page may name the address to reload; it stays on the page's own site.
    if (pubfunc::webOrigin(address).empty() || pubfunc::webOrigin(address) != pubfunc::webOrigin(address_)) {
        logger::doLog(logger::kError, L"game refresh refused for %s", address.c_str());
        return;
    }
    // Cleared before navigating, so that the timer cannot take the previous document's completion
    // for the new one's.
    loaded_ = false;
    if (browser_ && browser_->hostWindow())
        ShowWindow(browser_->hostWindow(), SW_HIDE);
    if (onPageLoading)
        onPageLoading();
    if (browser_)
        browser_->navigate(address);
    pageTimer_.setTimer(kReloadDelayMs, newRunable(this, &ZPWebPage::onPageTimer));
}

// Ends the delay on its first tick. If the document is not complete by then, onBrowserEvent finds
// the timer stopped and reports the page itself.
void ZPWebPage::onPageTimer() {
    if (loaded_) {
        if (onPageLoaded)
            onPageLoaded();
        logger::doLog(logger::kPerf, L"onLoaded");
    }
    pageTimer_.killTimer();
}

void ZPWebPage::callPage(const std::wstring& name, const std::vector<std::wstring>& args) {
    if (!browser_)
        return;
    // The script's answer belongs to this call and is dropped; clearing it frees any string or
    // object inside.
    VARIANT answer = browser_->callScript(name, args);
    VariantClear(&answer);
}

HRESULT ZPWebPage::onBrowserEvent(DISPID dispId, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) {
    switch (dispId) {
    case DISPID_NEWWINDOW2:
    case DISPID_NAVIGATEERROR:
        cancelEvent(params);
        break;
    case DISPID_DOCUMENTCOMPLETE:
        logger::doLog(logger::kPerf, L"%s", loadedLog_);
        loaded_ = true;
        // A document completed 200 ms after a reload waits for the tick at 500 ms; one completed
        // at 800 ms, or a first load without a timer, is reported at once.
        if (!pageTimer_.running()) {
            logger::doLog(logger::kPerf, L"onLoaded");
            if (onPageLoaded)
                onPageLoaded();
        }
        break;
    default:
        break;
    }
    return S_OK;
}
