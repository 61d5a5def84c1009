/*
 * Loads the skin that the controls need and puts a layout given as XML text into a real window.
 * The XML is stored before the window is created, because the layout is built while WM_CREATE is
 * handled inside that call. Later messages go to the paint manager first, and its notifications
 * are collected as text in notes.
 */
#include "tests/support/UiTestSupport.h"

#include "assistant/ui/ZPSkin.h"
#include "windowkit/UIControl.h"
#include "windowkit/UIDlgBuilder.h"
#include "windowkit/UIResource.h"


namespace uitest {

void useAssistantSkin() {
    ZPSkin::init(GetModuleHandleW(nullptr));
    windowkit::CResourceManager::LoadArchiveResource(MAKEINTRESOURCEW(ZPSkin::kResourceId), L"ZIPRES");
}

HostWindow::~HostWindow() {
    if (m_hWnd)
        DestroyWindow(m_hWnd);
}

bool HostWindow::open(const std::string& xml, int width, int height) {
    m_xml = xml;
    if (!Create(nullptr, L"host", WS_POPUP | WS_CLIPCHILDREN, 0, 40, 40, width, height))
        return false;
    ShowWindow(true, true);
    // The window can exist without a layout: when the XML yields no root control, none is
    // attached.
    return m_manager.GetRoot() != nullptr;
}

void HostWindow::Notify(windowkit::TNotifyUI& msg) {
    notes.push_back(msg.sType + L":" + (msg.pSender ? msg.pSender->GetName() : L""));
}

LRESULT HostWindow::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == WM_CREATE) {
        m_manager.Init(m_hWnd);
        windowkit::CDialogBuilder builder;
        windowkit::CControlUI* root = builder.CreateFromText(m_xml, nullptr, &m_manager);
        if (root)
            m_manager.AttachDialog(root);
        m_manager.AddNotifier(this);
        return 0;
    }
    if (uMsg == WM_NCDESTROY)
        m_manager.Init(nullptr);
    LRESULT lRes = 0;
    // Messages the manager does not claim fall through to the base class.
    if (m_manager.MessageHandler(uMsg, wParam, lParam, lRes))
        return lRes;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

}  // namespace uitest
