// Written in C so that only the members the lookup uses need bodies: the
// other slots of the two large interfaces stay null and are never called.
#include "StandInBrowser.h"

#include <mshtml.h>
#include <stddef.h>
#include <stdlib.h>

struct StandInBrowser {
    IWebBrowser2 browser;
    IHTMLDocument2 document;
    StandInPage page;
    wchar_t url[512];
    int urlReads;
};

static StandInBrowser* fromBrowser(IWebBrowser2* iface) {
    return (StandInBrowser*)((char*)iface - offsetof(StandInBrowser, browser));
}

static StandInBrowser* fromDocument(IHTMLDocument2* iface) {
    return (StandInBrowser*)((char*)iface - offsetof(StandInBrowser, document));
}

// The test owns both objects: references are not counted.
static ULONG STDMETHODCALLTYPE browserAddRef(IWebBrowser2* This) {
    (void)This;
    return 1;
}

static ULONG STDMETHODCALLTYPE browserRelease(IWebBrowser2* This) {
    (void)This;
    return 1;
}

static HRESULT STDMETHODCALLTYPE browserQueryInterface(IWebBrowser2* This, REFIID iid, void** out) {
    if (IsEqualIID(iid, &IID_IUnknown) || IsEqualIID(iid, &IID_IDispatch) || IsEqualIID(iid, &IID_IWebBrowser2)) {
        *out = This;
        return S_OK;
    }
    *out = NULL;
    return E_NOINTERFACE;
}

static HRESULT STDMETHODCALLTYPE browserGetDocument(IWebBrowser2* This, IDispatch** document) {
    StandInBrowser* self = fromBrowser(This);
    *document = self->page == StandInNoDocument ? NULL : (IDispatch*)&self->document;
    return S_OK;
}

static ULONG STDMETHODCALLTYPE documentAddRef(IHTMLDocument2* This) {
    (void)This;
    return 1;
}

static ULONG STDMETHODCALLTYPE documentRelease(IHTMLDocument2* This) {
    (void)This;
    return 1;
}

static HRESULT STDMETHODCALLTYPE documentQueryInterface(IHTMLDocument2* This, REFIID iid, void** out) {
    const int html = fromDocument(This)->page == StandInHtml;
    if (IsEqualIID(iid, &IID_IUnknown) || IsEqualIID(iid, &IID_IDispatch) ||
        (html && IsEqualIID(iid, &IID_IHTMLDocument2))) {
        *out = This;
        return S_OK;
    }
    *out = NULL;
    return E_NOINTERFACE;
}

static HRESULT STDMETHODCALLTYPE documentGetUrl(IHTMLDocument2* This, BSTR* url) {
    StandInBrowser* self = fromDocument(This);
    self->urlReads++;
    *url = SysAllocString(self->url);
    return *url ? S_OK : E_OUTOFMEMORY;
}

static IWebBrowser2Vtbl browserVtbl = {
    .QueryInterface = browserQueryInterface,
    .AddRef = browserAddRef,
    .Release = browserRelease,
    .get_Document = browserGetDocument,
};

static IHTMLDocument2Vtbl documentVtbl = {
    .QueryInterface = documentQueryInterface,
    .AddRef = documentAddRef,
    .Release = documentRelease,
    .get_URL = documentGetUrl,
};

StandInBrowser* standInBrowserCreate(void) {
    StandInBrowser* self = (StandInBrowser*)calloc(1, sizeof(StandInBrowser));
    if (self) {
        self->browser.lpVtbl = &browserVtbl;
        self->document.lpVtbl = &documentVtbl;
    }
    return self;
}

void standInBrowserFree(StandInBrowser* browser) {
    free(browser);
}

void standInBrowserShow(StandInBrowser* browser, StandInPage page, const wchar_t* url) {
    browser->page = page;
    lstrcpynW(browser->url, url ? url : L"", (int)(sizeof(browser->url) / sizeof(browser->url[0])));
}

IWebBrowser2* standInBrowserInterface(StandInBrowser* browser) {
    return &browser->browser;
}

int standInBrowserUrlReads(const StandInBrowser* browser) {
    return browser->urlReads;
}
