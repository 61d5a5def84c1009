#pragma once

#include "windowkit/UIDefine.h"
#include "windowkit/UIResource.h"

#include <commctrl.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace windowkit {

// A skin picture's pixels, ARGB with the top row first. Skin pictures have
// few colours: up to 256 are kept as one byte a pixel into a palette, a
// quarter of the memory; pictures with more keep ARGB.
struct TPicture {
    UINT width = 0;
    UINT height = 0;
    std::vector<DWORD> palette;  // empty: the pixels are in argb
    std::vector<BYTE> indices;
    std::vector<DWORD> argb;

    DWORD at(UINT x, UINT y) const {
        const size_t i = static_cast<size_t>(y) * width + x;
        return palette.empty() ? argb[i] : palette[indices[i]];
    }
};

class CControlUI;
class COptionUI;

// One per window: owns the control tree, delivers mouse and keyboard events
// to controls, raises notifications, paints double-buffered and holds the
// window's fonts, default attributes and pictures.
class CPaintManagerUI {
public:
    using ControlFactory = std::function<CControlUI*(const std::wstring& className)>;

    CPaintManagerUI();
    ~CPaintManagerUI();
    CPaintManagerUI(const CPaintManagerUI&) = delete;
    CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

    void Init(HWND hWnd);
    HWND GetPaintWindow() const { return m_hWnd; }

    // Takes ownership of the tree.
    bool AttachDialog(CControlUI* root);
    CControlUI* GetRoot() const { return m_pRoot; }
    CControlUI* FindControl(const std::wstring& name) const;
    CControlUI* FindControl(POINT pt) const;

    void AddNotifier(INotifyUI* notifier);
    void RemoveNotifier(INotifyUI* notifier);
    void SendNotify(CControlUI* sender, const std::wstring& type, WPARAM wParam = 0, LPARAM lParam = 0);
    void AddPreMessageFilter(IMessageFilterUI* filter);
    void RemovePreMessageFilter(IMessageFilterUI* filter);

    CControlUI* GetFocus() const { return m_pFocus; }
    void SetFocus(CControlUI* control);
    CControlUI* GetHover() const { return m_pEventHover; }
    // The window showing the hovered control's "tooltip"; null until the
    // first tip.
    HWND GetToolTipWindow() const { return m_hwndToolTip; }

    void Invalidate(const RECT& rc);
    void NeedUpdate();
    // Lays the tree out over the client area now.
    void UpdateLayout();
    // A control is going away: forget every pointer to it.
    void ReapObjects(CControlUI* control);

    // Window attributes from the layout.
    SIZE GetInitSize() const { return m_szInit; }
    void SetInitSize(int cx, int cy) { m_szInit = SIZE{cx, cy}; }
    const RECT& GetCaptionRect() const { return m_rcCaption; }
    void SetCaptionRect(const RECT& rc) { m_rcCaption = rc; }
    SIZE GetMinInfo() const { return m_szMin; }
    void SetMinInfo(int cx, int cy) { m_szMin = SIZE{cx, cy}; }
    const RECT& GetSizeBox() const { return m_rcSizeBox; }
    void SetSizeBox(const RECT& rc) { m_rcSizeBox = rc; }
    SIZE GetRoundCorner() const { return m_szRoundCorner; }
    void SetRoundCorner(int cx, int cy) { m_szRoundCorner = SIZE{cx, cy}; }
    DWORD GetDefaultTextColor() const { return m_dwDefaultTextColor; }
    void SetDefaultTextColor(DWORD color) { m_dwDefaultTextColor = color; }
    DWORD GetDefaultLinkColor() const { return m_dwDefaultLinkColor; }
    void SetDefaultLinkColor(DWORD color) { m_dwDefaultLinkColor = color; }

    // Fonts by index; an unknown index gives the default font.
    bool AddFont(int index, const std::wstring& face, int size, bool bold, bool underline, bool italic,
                 bool isDefault);
    HFONT GetFont(int index) const;
    // The font with bold/underline switched on as asked (for markup).
    HFONT GetFont(int index, bool bold, bool underline);

    // Attribute lists applied to every element of a class name before its own.
    void AddDefaultAttributeList(const std::wstring& className, const std::wstring& list);
    const std::wstring* GetDefaultAttributeList(const std::wstring& className) const;

    // Pictures from the skin, loaded once per window; null when missing.
    const TPicture* GetImage(const std::wstring& file);

    void AddOptionGroup(const std::wstring& group, COptionUI* option);
    void RemoveOptionGroup(const std::wstring& group, COptionUI* option);
    std::vector<COptionUI*> GetOptionGroup(const std::wstring& group) const;

    // The kit's share of the window procedure; answers true when handled.
    bool MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    bool PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    // Paints the whole tree into hDC (client coordinates).
    void PaintTo(HDC hDC, const RECT& rcPaint);

    // Process-wide.
    static void SetInstance(HINSTANCE instance) { CResourceManager::SetInstance(instance); }
    static HINSTANCE GetInstance() { return CResourceManager::GetInstance(); }
    static void SetResourcePath(const std::wstring& path) { CResourceManager::SetResourcePath(path); }
    static const std::wstring& GetResourcePath() { return CResourceManager::GetResourcePath(); }
    // The program's own controls: called with element names the kit does not know.
    static void SetControlFactory(ControlFactory factory);
    static CControlUI* CreatePluginControl(const std::wstring& className);
    // Offers a message to the kit's pre-translation; true = consumed.
    static bool TranslateMessage(const MSG* pMsg);
    static void MessageLoop();

private:
    struct Font {
        HFONT handle = nullptr;
        LOGFONTW logFont{};
    };

    // MessageHandler's share by message group.
    bool onPaintMessage(UINT uMsg, WPARAM wParam, LRESULT& lRes);
    void paintWindow();
    bool onHoverMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    bool onButtonMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    bool onPointerMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    bool onEditMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    void sendEvent(CControlUI* control, int type, POINT pt, WPARAM wParam, LPARAM lParam);
    void setHover(CControlUI* control, POINT pt, WPARAM wParam, LPARAM lParam);
    void ensureLayout();
    TTTOOLINFOW toolInfo() const;
    void showToolTip(const std::wstring& text);
    void hideToolTip();
    POINT pointFrom(LPARAM lParam) const;

    HWND m_hWnd = nullptr;
    CControlUI* m_pRoot = nullptr;
    CControlUI* m_pFocus = nullptr;
    CControlUI* m_pEventHover = nullptr;
    CControlUI* m_pEventClick = nullptr;
    bool m_bUpdateNeeded = false;
    bool m_bMouseTracking = false;
    HWND m_hwndToolTip = nullptr;
    POINT m_ptLastMouse{};
    std::vector<INotifyUI*> m_notifiers;
    std::vector<IMessageFilterUI*> m_preFilters;

    SIZE m_szInit{};
    RECT m_rcCaption{};
    SIZE m_szMin{};
    RECT m_rcSizeBox{};
    SIZE m_szRoundCorner{};
    DWORD m_dwDefaultTextColor = 0xFF000000;
    DWORD m_dwDefaultLinkColor = 0xFF0078D7;

    std::map<int, Font> m_fonts;
    int m_defaultFont = -1;
    Font m_systemFont;
    std::map<std::pair<int, int>, HFONT> m_fontVariants;
    std::map<std::wstring, std::wstring> m_defaultAttributes;
    std::map<std::wstring, std::unique_ptr<TPicture>> m_images;
    std::map<std::wstring, std::vector<COptionUI*>> m_optionGroups;
};

}  // namespace windowkit
