#pragma once

#include "windowkit/UIDlgBuilder.h"
#include "windowkit/UIManager.h"
#include "windowkit/WindowWnd.h"

#include <string>

namespace windowkit {

enum UILIB_RESOURCETYPE {
    UILIB_FILE = 1,     // the resource folder (plus GetSkinFolder)
    UILIB_ZIP,          // an archive file in the resource folder (GetZIPFileName)
    UILIB_ZIPRESOURCE,  // an archive stored as a "ZIPRES" resource (GetResourceID)
};

// A window described by a layout: builds it on creation, answers "closebtn"
// and "minbtn" clicks, the caption drag area, the size box, minimum size,
// round corners, and closes on Escape.
class WindowImplBase : public CWindowWnd, public INotifyUI, public IMessageFilterUI, public IDialogBuilderCallback {
public:
    WindowImplBase() = default;
    ~WindowImplBase() override = default;

    virtual void InitWindow() {}
    void Notify(TNotifyUI& msg) override;
    CPaintManagerUI& GetPaintManager() { return m_PaintManager; }

protected:
    virtual std::wstring GetSkinFolder() { return std::wstring(); }
    virtual std::wstring GetSkinFile() = 0;
    virtual UILIB_RESOURCETYPE GetResourceType() const { return UILIB_FILE; }
    virtual LPCWSTR GetResourceID() const { return nullptr; }
    virtual std::wstring GetZIPFileName() const { return std::wstring(); }
    CControlUI* CreateControl(const std::wstring& className) override;

    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    virtual LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    // The pre-translation filter: keyboard messages of this window and its
    // children come here first.
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
    // Escape closes the window; Return does nothing by default.
    virtual bool ResponseDefaultKeyEvent(WPARAM wParam);

    virtual LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnNcHitTest(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnGetMinMaxInfo(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnSize(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);

    CPaintManagerUI m_PaintManager;

private:
    bool loadSkin();
};

}  // namespace windowkit
