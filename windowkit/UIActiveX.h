#pragma once

#include "windowkit/UIControl.h"

#include <ole2.h>

struct IDocHostUIHandler;

namespace windowkit {

class CActiveXSite;

// Hosts an in-place active OLE control (the WebBrowser, for one) in a child
// window of the kit's window that follows the control's rectangle and
// visibility. The thread must have called OleInitialize.
//
// Layout attributes: "clsid" ("{...}" or a ProgID such as
// "Shell.Explorer.2") and "delaycreate" (default true: the control is made at
// the first layout, once it has a rectangle, not when it joins the window).
class CActiveXUI : public CControlUI {
public:
    CActiveXUI();
    ~CActiveXUI() override;
    CActiveXUI(const CActiveXUI&) = delete;
    CActiveXUI& operator=(const CActiveXUI&) = delete;

    std::wstring GetClass() const override { return L"ActiveXUI"; }
    void* GetInterface(const std::wstring& name) override;

    const CLSID& GetClsid() const { return m_clsid; }
    // Sets the class to create; false when the text names no class.
    bool SetClsid(const std::wstring& text);
    void SetClsid(const CLSID& clsid) { m_clsid = clsid; }
    bool IsDelayCreate() const { return m_bDelayCreate; }
    void SetDelayCreate(bool delay) { m_bDelayCreate = delay; }

    // Creates the control now (the window must be there); true when it is in
    // place active. A control made before is released first.
    bool CreateControl();
    bool CreateControl(const CLSID& clsid);
    // Closes and releases the control and its window. Also done when the
    // kit's window is destroyed.
    void ReleaseControl();
    bool IsCreated() const;

    // QueryInterface on the control; E_FAIL when there is none.
    HRESULT QueryControl(REFIID iid, void** out) const;
    // Child of the kit's window holding the control; null before creation.
    HWND GetHostWindow() const;

    // Optional customisation of an HTML control: the site answers the
    // control's IDocHostUIHandler calls through this object (a reference is
    // kept). Set it before creating the control; null removes it.
    void SetDocHostUIHandler(IDocHostUIHandler* handler);

    void SetPos(const RECT& rc) override;
    void SetVisible(bool visible) override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    void DoInit() override;

private:
    bool isShown() const;

    CLSID m_clsid = CLSID_NULL;
    bool m_bDelayCreate = true;
    bool m_bCreateTried = false;
    CActiveXSite* m_site = nullptr;
    IDocHostUIHandler* m_uiHandler = nullptr;
};

}  // namespace windowkit
