/*
 * Hosts the system's WebBrowser control in a real window and follows it from creation to release.
 * The fixture starts OLE, makes the parent window and binds the manager to it; build then creates
 * the controls and layoutNow places them. The control comes into being during build, at the first
 * layout or through CreateControl, depending on delaycreate and the test. It goes away through
 * ReleaseControl, with its window or when another root is attached, and reference counts show
 * whether anything still holds on to it.
 */
#include "windowkit/UIActiveX.h"
#include "windowkit/UIDlgBuilder.h"
#include "windowkit/UIManager.h"

#include "tests/support/TestSupport.h"

#include <exdisp.h>
#include <mshtmhst.h>

#include <gtest/gtest.h>

#include <string>

using namespace windowkit;

namespace {

// A layout with the browser below a 40 pixel bar.
std::string layout(const char* activeXAttributes) {
    // The attributes are pasted into the ActiveX tag as they are, so each test chooses the class
    // and the time of creation.
    return std::string("<Window><VerticalLayout name='page'><Control height='40'/>"
                       "<ActiveX name='web' ") +
           activeXAttributes + "/></VerticalLayout></Window>";
}

// GetWindowRect answers in screen coordinates. Mapping the rectangle as two points into the
// parent's client area makes it comparable with GetPos.
RECT clientRectOf(HWND child) {
    RECT rc{};
    GetWindowRect(child, &rc);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

bool sameRect(const RECT& a, const RECT& b) {
    return EqualRect(&a, &b) != FALSE;
}

// Counts the calls the site hands on.
class RecordingUIHandler : public IDocHostUIHandler {
public:
    int hostInfoCalls = 0;
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IDocHostUIHandler) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    STDMETHODIMP ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override { return S_OK; }
    // The flag set here is what the test expects to read back through the site, which shows that
    // the call was passed on.
    STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* info) override {
        ++hostInfoCalls;
        info->dwFlags = DOCHOSTUIFLAG_NO3DBORDER;
        return S_OK;
    }
    STDMETHODIMP ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                        IOleInPlaceUIWindow*) override {
        return S_OK;
    }
    STDMETHODIMP HideUI() override { return S_OK; }
    STDMETHODIMP UpdateUI() override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    STDMETHODIMP TranslateAccelerator(LPMSG, const GUID*, DWORD) override { return S_FALSE; }
    STDMETHODIMP GetOptionKeyPath(LPOLESTR*, DWORD) override { return S_FALSE; }
    STDMETHODIMP GetDropTarget(IDropTarget*, IDropTarget**) override { return S_FALSE; }
    STDMETHODIMP GetExternal(IDispatch** out) override {
        *out = nullptr;
        return S_FALSE;
    }
    STDMETHODIMP TranslateUrl(DWORD, LPWSTR, LPWSTR*) override { return S_FALSE; }
    STDMETHODIMP FilterDataObject(IDataObject*, IDataObject**) override { return S_FALSE; }

    // Starts at 1 for the test's own hold on the object. Release only counts and never deletes,
    // since the handler lives on the stack, so a final 1 means that every AddRef was matched.
    ULONG refs = 1;
};

class ActiveXHost : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        // A popup without a border has a client area equal to its window size, and the expected
        // rectangles of 400 by 300 depend on that.
        hWnd = CreateWindowExW(0, L"STATIC", L"activex test", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 50, 50, 400,
                               300, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(nullptr, hWnd);
        manager.Init(hWnd);
    }
    // One test destroys the window itself, hence the check. Destroying it releases a control that
    // is still hosted, and that has to happen before OLE is shut down.
    void TearDown() override {
        if (IsWindow(hWnd))
            DestroyWindow(hWnd);
        OleUninitialize();
    }
    // Can be called again within a test, in which case the new root takes the place of the old
    // one. The cast relies on layout giving the name web to the ActiveX element.
    CActiveXUI* build(const char* attributes) {
        CDialogBuilder builder;
        CControlUI* root = builder.CreateFromText(layout(attributes), nullptr, &manager);
        EXPECT_TRUE(manager.AttachDialog(root));
        return static_cast<CActiveXUI*>(manager.FindControl(L"web"));
    }
    void layoutNow() {
        manager.UpdateLayout();
        test::pumpFor(50);
    }

    HWND hWnd = nullptr;
    CPaintManagerUI manager;
};

}  // namespace

TEST(ActiveXClsid, TakesBracedClsidOrProgIdAndRejectsOthers) {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    const struct {
        const wchar_t* text;
        bool known;
    } cases[] = {
        {L"{8856F961-340A-11D0-A96B-00C04FD705A2}", true},
        {L"Shell.Explorer.2", true},
        {L"{8856F961-340A-11D0-A96B}", false},
        {L"No.Such.Control", false},
        {L"", false},
    };
    // Both accepted forms name the same class, so each has to yield the WebBrowser's CLSID. The
    // first refused text is a GUID without its last group. Each control is destroyed within its
    // round, before OLE is shut down.
    for (const auto& c : cases) {
        CActiveXUI control;
        EXPECT_EQ(c.known, control.SetClsid(c.text)) << c.text;
        EXPECT_EQ(c.known, IsEqualCLSID(CLSID_WebBrowser, control.GetClsid()) != FALSE) << c.text;
    }
    OleUninitialize();
}

TEST_F(ActiveXHost, WebBrowserIsInPlaceActiveInTheControlsRectangle) {
    CActiveXUI* web = build("clsid='Shell.Explorer.2' delaycreate='false'");
    ASSERT_NE(nullptr, web);
    ASSERT_TRUE(web->IsCreated());
    layoutNow();

    // The whole client area of 400 by 300 below the 40 pixel bar.
    const RECT expected{0, 40, 400, 300};
    ASSERT_TRUE(sameRect(expected, web->GetPos()));
    const HWND host = web->GetHostWindow();
    ASSERT_NE(nullptr, host);
    EXPECT_EQ(hWnd, GetParent(host));
    EXPECT_TRUE(sameRect(expected, clientRectOf(host)));
    EXPECT_TRUE(IsWindowVisible(host));

    IOleInPlaceActiveObject* active = nullptr;
    // QueryControl hands out a counted reference, which the test has to release.
    ASSERT_EQ(S_OK, web->QueryControl(IID_IOleInPlaceActiveObject, reinterpret_cast<void**>(&active)));
    HWND inPlace = nullptr;
    EXPECT_EQ(S_OK, active->GetWindow(&inPlace));
    active->Release();
    ASSERT_NE(nullptr, inPlace);
    EXPECT_TRUE(IsChild(hWnd, inPlace));
    RECT inPlaceRect{};
    GetWindowRect(inPlace, &inPlaceRect);
    // The in-place window may sit several levels below hWnd, so it is mapped to hWnd directly.
    // clientRectOf would give coordinates relative to its immediate parent.
    MapWindowPoints(nullptr, hWnd, reinterpret_cast<POINT*>(&inPlaceRect), 2);
    EXPECT_TRUE(sameRect(expected, inPlaceRect));

    IWebBrowser2* browser = nullptr;
    ASSERT_EQ(S_OK, web->QueryControl(IID_IWebBrowser2, reinterpret_cast<void**>(&browser)));
    BSTR url = SysAllocString(L"about:blank");
    EXPECT_EQ(S_OK, browser->Navigate(url, nullptr, nullptr, nullptr, nullptr));
    SysFreeString(url);
    browser->Release();
    // Navigate returns before the page is loaded, so messages are pumped to let it proceed before
    // the window is torn down.
    test::pumpFor(100);
}

TEST_F(ActiveXHost, FollowsTheControlsVisibilityAndPlace) {
    CActiveXUI* web = build("clsid='Shell.Explorer.2'");
    ASSERT_NE(nullptr, web);
    // Made at the first layout, not before.
    EXPECT_FALSE(web->IsCreated());
    layoutNow();
    ASSERT_TRUE(web->IsCreated());
    const HWND host = web->GetHostWindow();
    EXPECT_TRUE(sameRect(web->GetPos(), clientRectOf(host)));

    web->SetVisible(false);
    EXPECT_FALSE(IsWindowVisible(host));
    web->SetVisible(true);
    EXPECT_TRUE(IsWindowVisible(host));

    // The control's own visible flag stays set while its parent is hidden. Placing it in that
    // state must not bring the host window back on screen.
    manager.FindControl(L"page")->SetVisible(false);
    web->SetPos(RECT{0, 40, 400, 300});
    EXPECT_FALSE(IsWindowVisible(host));
    manager.FindControl(L"page")->SetVisible(true);

    // Only the size changes. The next layout has to carry it through to the host window: 200 - 40
    // leaves a height of 160 below the bar.
    SetWindowPos(hWnd, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
    layoutNow();
    const RECT moved{0, 40, 300, 200};
    EXPECT_TRUE(sameRect(moved, web->GetPos()));
    EXPECT_TRUE(sameRect(moved, clientRectOf(host)));
    EXPECT_TRUE(IsWindowVisible(host));
}

TEST_F(ActiveXHost, ReleaseFreesTheControlAndItsWindows) {
    CActiveXUI* web = build("clsid='Shell.Explorer.2' delaycreate='false'");
    ASSERT_TRUE(web && web->IsCreated());
    IUnknown* control = nullptr;
    // This extra reference keeps the object alive past ReleaseControl, so that its count can be
    // read at the end.
    ASSERT_EQ(S_OK, web->QueryControl(IID_IUnknown, reinterpret_cast<void**>(&control)));
    const HWND host = web->GetHostWindow();

    web->ReleaseControl();
    EXPECT_FALSE(web->IsCreated());
    EXPECT_FALSE(IsWindow(host));
    // Starts out non-null so that the check below proves the failed query clears the pointer.
    void* none = &control;
    EXPECT_EQ(E_FAIL, web->QueryControl(IID_IUnknown, &none));
    EXPECT_EQ(nullptr, none);
    // Ours is the last reference: nothing of the site keeps the control alive.
    EXPECT_EQ(0u, control->Release());
    // Released on purpose: the next layout does not bring it back.
    layoutNow();
    EXPECT_FALSE(web->IsCreated());
}

TEST_F(ActiveXHost, DestroyingTheWindowReleasesTheControl) {
    CActiveXUI* web = build("clsid='Shell.Explorer.2' delaycreate='false'");
    ASSERT_TRUE(web && web->IsCreated());
    IUnknown* control = nullptr;
    ASSERT_EQ(S_OK, web->QueryControl(IID_IUnknown, reinterpret_cast<void**>(&control)));

    // ReleaseControl is not called here: the end of the window alone has to free the control,
    // leaving the test's reference as the last one.
    DestroyWindow(hWnd);
    EXPECT_FALSE(web->IsCreated());
    EXPECT_EQ(nullptr, web->GetHostWindow());
    EXPECT_EQ(0u, control->Release());
}

TEST_F(ActiveXHost, UnknownClassLeavesNoWindowBehind) {
    // The CLSID is well formed but not registered, so creation itself fails, and the host window
    // must not be left behind as a child.
    CActiveXUI* web = build("clsid='{00000000-1111-2222-3333-444444444444}' delaycreate='false'");
    ASSERT_NE(nullptr, web);
    EXPECT_FALSE(web->IsCreated());
    EXPECT_EQ(nullptr, web->GetHostWindow());
    EXPECT_EQ(nullptr, GetWindow(hWnd, GW_CHILD));
}

TEST_F(ActiveXHost, DocHostCallsReachTheOwnersHandlerOnlyWhenSet) {
    RecordingUIHandler handler;
    for (const bool withHandler : {false, true}) {
        CActiveXUI* web = build("clsid='Shell.Explorer.2' delaycreate='true'");
        ASSERT_NE(nullptr, web);
        // The handler is set while the control does not exist yet, which is why this layout delays
        // creation and CreateControl is called by hand.
        if (withHandler)
            web->SetDocHostUIHandler(&handler);
        ASSERT_TRUE(web->CreateControl());

        IOleObject* object = nullptr;
        ASSERT_EQ(S_OK, web->QueryControl(IID_IOleObject, reinterpret_cast<void**>(&object)));
        IOleClientSite* site = nullptr;
        // Takes the site from the control and queries it the way the browser would. Without a
        // handler the site must deny the interface, and the round ends there.
        ASSERT_EQ(S_OK, object->GetClientSite(&site));
        object->Release();
        IDocHostUIHandler* forwarded = nullptr;
        const HRESULT hr = site->QueryInterface(IID_IDocHostUIHandler, reinterpret_cast<void**>(&forwarded));
        site->Release();
        ASSERT_EQ(withHandler ? S_OK : E_NOINTERFACE, hr) << withHandler;
        if (!forwarded)
            continue;
        DOCHOSTUIINFO info{};
        info.cbSize = sizeof(info);
        EXPECT_EQ(S_OK, forwarded->GetHostInfo(&info));
        EXPECT_EQ(1, handler.hostInfoCalls);
        EXPECT_EQ(static_cast<DWORD>(DOCHOSTUIFLAG_NO3DBORDER), info.dwFlags);
        forwarded->Release();
    }
    // Replacing the root destroys the last browser control and drops its hold on the handler. This
    // has to happen here because the manager belongs to the fixture and outlives the handler on
    // the stack.
    manager.AttachDialog(new CControlUI);
    EXPECT_EQ(1u, handler.refs);
}
