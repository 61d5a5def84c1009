#include "assistant/ui/browser/CBrowserHostUIHandlerImpl.h"
#include "assistant/ui/browser/CExtenalDispatch.h"
#include "assistant/ui/browser/CWebBrowser.h"
#include "assistant/ui/browser/IWebExternal.h"
#include "assistant/ui/browser/WebOrigin.h"
#include "tests/assistant/ui/browser/StandInBrowser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const wchar_t kTrusted[] = L"http://127.0.0.1:18080";

// Records what reaches the owner's command table.
class RecordingExternal : public pubfunc::IWebExternal {
public:
    HRESULT getIdOfName(const wchar_t* name, LONG& id) override {
        names.push_back(name);
        id = std::wstring(name) == L"downloadGame" ? 5 : -1;
        return id == 5 ? S_OK : DISP_E_UNKNOWNNAME;
    }
    HRESULT invoke(LONG id, const std::vector<std::wstring>& args, VARIANT* result) override {
        ids.push_back(id);
        calls.push_back(args);
        resultAtCall = result ? *result : VARIANT{};
        return S_OK;
    }
    std::vector<std::wstring> names;
    std::vector<LONG> ids;
    std::vector<std::vector<std::wstring>> calls;
    VARIANT resultAtCall{};
};

// window.external as page script reaches it: the host's own object, which
// asks the browser (a stand-in WebBrowser control) for the document it shows.
struct Page {
    RecordingExternal external;
    StandInBrowser* browser = standInBrowserCreate();
    pubfunc::CBrowserHostUIHandlerImpl* handler = nullptr;
    IDispatch* dispatch = nullptr;

    Page() {
        show(L"http://127.0.0.1:18080/kthelper/index.html");
        handler = new pubfunc::CBrowserHostUIHandlerImpl(
            &external, [this] { return standInBrowserInterface(browser); }, kTrusted);
        handler->AddRef();
        handler->GetExternal(&dispatch);
    }
    ~Page() {
        if (dispatch)
            dispatch->Release();
        handler->Release();
        standInBrowserFree(browser);
    }
    void show(const wchar_t* url, StandInPage page = StandInHtml) { standInBrowserShow(browser, page, url); }

    HRESULT call(const wchar_t* name, std::vector<VARIANT> reversedArgs, WORD flags, VARIANT* result) {
        std::wstring member = name;
        LPOLESTR names[] = {&member[0]};
        DISPID id = 0;
        HRESULT hr = dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
        if (FAILED(hr))
            return hr;
        DISPPARAMS params{reversedArgs.empty() ? nullptr : reversedArgs.data(), nullptr,
                          static_cast<UINT>(reversedArgs.size()), 0};
        return dispatch->Invoke(id, IID_NULL, 0, flags, &params, result, nullptr, nullptr);
    }
};

VARIANT text(const wchar_t* value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = value ? SysAllocString(value) : nullptr;
    return v;
}

TEST(ExternalDispatch, DeliversArgumentsInPageOrderAsText) {
    Page page;
    VARIANT number;
    VariantInit(&number);
    number.vt = VT_I4;
    number.lVal = 42;
    VARIANT result;
    VariantInit(&result);
    // downloadGame("a", null, 42, "b"): DISPPARAMS holds them last first.
    std::vector<VARIANT> args = {text(L"b"), number, text(nullptr), text(L"a")};
    EXPECT_EQ(S_OK, page.call(L"downloadGame", args, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &result));
    ASSERT_EQ(1u, page.external.calls.size());
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"", L"42", L"b"}), page.external.calls[0]);
    EXPECT_EQ(5, page.external.ids[0]);
    // A call that also asks for a property finds the result preset to 1.
    EXPECT_EQ(VT_BOOL, page.external.resultAtCall.vt);
    EXPECT_EQ(1, page.external.resultAtCall.boolVal);
    for (VARIANT& v : args)
        VariantClear(&v);
}

TEST(ExternalDispatch, PropertyReadsAndUnknownNamesFail) {
    Page page;
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, page.call(L"downloadGame", {}, DISPATCH_PROPERTYGET, &result));
    EXPECT_TRUE(page.external.calls.empty());
    EXPECT_EQ(DISP_E_UNKNOWNNAME, page.call(L"noSuchCommand", {}, DISPATCH_METHOD, &result));
}

TEST(ExternalDispatch, PagesOfAnotherOriginAreRefusedAndNothingRuns) {
    const wchar_t* refused[] = {
        L"http://evil.example/kthelper/index.html",
        L"http://127.0.0.1:18081/kthelper/index.html",
        L"https://127.0.0.1:18080/kthelper/index.html",
        L"http://127.0.0.1:18080@evil.example/",
        L"file:///C:/page.html",
        L"about:blank",
        L"",
    };
    for (const wchar_t* url : refused) {
        SCOPED_TRACE(url);
        Page page;
        page.show(url);
        VARIANT result;
        VariantInit(&result);
        EXPECT_EQ(E_ACCESSDENIED, page.call(L"downloadGame", {}, DISPATCH_METHOD, &result));
        DISPPARAMS none{};
        EXPECT_EQ(E_ACCESSDENIED, page.dispatch->Invoke(5, IID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr,
                                                        nullptr));
        EXPECT_TRUE(page.external.names.empty());
        EXPECT_TRUE(page.external.calls.empty());
        EXPECT_EQ(2, standInBrowserUrlReads(page.browser)) << "each call asks the browser";
    }
    // No document yet, or a document that is not a page: nothing to trust.
    for (StandInPage kind : {StandInNoDocument, StandInNotHtml}) {
        Page page;
        page.show(L"http://127.0.0.1:18080/kthelper/index.html", kind);
        VARIANT result;
        VariantInit(&result);
        EXPECT_EQ(E_ACCESSDENIED, page.call(L"downloadGame", {}, DISPATCH_METHOD, &result)) << kind;
        EXPECT_EQ(0, standInBrowserUrlReads(page.browser));
        EXPECT_TRUE(page.external.names.empty());
    }
    // The browser's document is asked at every call, not once: a page that
    // navigated elsewhere loses window.external, and one back on the
    // trusted origin has it again.
    Page page;
    VARIANT result;
    VariantInit(&result);
    page.show(L"HTTP://127.0.0.1:18080/other/page.html?x=1");
    EXPECT_EQ(S_OK, page.call(L"downloadGame", {}, DISPATCH_METHOD, &result));
    page.show(L"http://evil.example/");
    EXPECT_EQ(E_ACCESSDENIED, page.call(L"downloadGame", {}, DISPATCH_METHOD, &result));
    page.show(L"http://127.0.0.1:18080/kthelper/index.html");
    EXPECT_EQ(S_OK, page.call(L"downloadGame", {}, DISPATCH_METHOD, &result));
    EXPECT_EQ(2u, page.external.calls.size());
}

TEST(WebOrigin, NormalisesSchemeHostAndPort) {
    struct Case {
        const wchar_t* url;
        const wchar_t* origin;
    } cases[] = {
        {L"http://Example.COM/a", L"http://example.com:80"},
        {L"http://example.com:80", L"http://example.com:80"},
        {L"https://example.com/", L"https://example.com:443"},
        {L"http://a:b@example.com:8080/x", L"http://example.com:8080"},
        {L"http://example.com:/", L"http://example.com:80"},
        {L"http://example.com:8o/", L""},
        {L"ftp://example.com/", L""},
        {L"javascript:alert(1)", L""},
        {L"http:///path", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::wstring(c.origin), pubfunc::webOrigin(c.url)) << c.url;
}

TEST(BrowserHostUIHandler, OneExternalObjectNoMenuNoBorders) {
    RecordingExternal external;
    auto* handler = new pubfunc::CBrowserHostUIHandlerImpl(&external, [] { return nullptr; }, kTrusted);
    handler->AddRef();
    IDispatch* first = nullptr;
    IDispatch* second = nullptr;
    ASSERT_EQ(S_OK, handler->GetExternal(&first));
    ASSERT_EQ(S_OK, handler->GetExternal(&second));
    EXPECT_EQ(first, second);
    first->Release();
    second->Release();

    DOCHOSTUIINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_EQ(S_OK, handler->GetHostInfo(&info));
    // No 3-D border, no scroll bars, DIV blocks by default, fonts linked to
    // the page's code page, themed controls: the documented word 0x0004090C.
    const DWORD flags = DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO | DOCHOSTUIFLAG_DIV_BLOCKDEFAULT |
                        DOCHOSTUIFLAG_CODEPAGELINKEDFONTS | DOCHOSTUIFLAG_THEME;
    EXPECT_EQ(0x0004090Cu, flags);
    EXPECT_EQ(flags, info.dwFlags);
    EXPECT_EQ(static_cast<DWORD>(DOCHOSTUIDBLCLK_DEFAULT), info.dwDoubleClick);
    POINT pt{};
    EXPECT_EQ(S_OK, handler->ShowContextMenu(0, &pt, nullptr, nullptr));  // shown by us: nothing
    IDropTarget* drop = nullptr;
    EXPECT_EQ(S_FALSE, handler->GetDropTarget(nullptr, &drop));
    handler->Release();
}

TEST(WebBrowser, WithoutAControlEveryOperationReturnsAtOnce) {
    pubfunc::CWebBrowser browser;
    RecordingExternal external;
    EXPECT_FALSE(browser.create(nullptr, nullptr, nullptr, &external, kTrusted));
    EXPECT_FALSE(browser.isCreated());
    browser.navigate(L"http://127.0.0.1:18080/");
    browser.activate();
    VARIANT result = browser.callScript(L"changeGameStatus", {L"a", L"1"});
    EXPECT_EQ(VT_EMPTY, result.vt);
    EXPECT_EQ(L"", browser.documentUrl());
    EXPECT_EQ(nullptr, browser.hostWindow());
    MSG msg{};
    EXPECT_FALSE(browser.translateAccelerator(&msg));
}

}  // namespace
