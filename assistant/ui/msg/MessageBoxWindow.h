#pragma once

#include "assistant/ui/msg/IMessageBox.h"
#include "windowkit/WindowImplBase.h"

#include <functional>
#include <string>

namespace msg {

// The skinned message box. Constructing it disables the owner window; the
// owner takes input again when the last box it owns closes.
class MessageBoxWindow : public windowkit::WindowImplBase, public IMessageBox {
public:
    // The "ZIPRES" resource holding the layout: the assistant's skin (129)
    // unless a program with another skin resource sets its own first.
    static void setResourceId(WORD id) { s_resourceId = id; }

    MessageBoxWindow(HWND owner, const std::wstring& skinFile);
    ~MessageBoxWindow() override;

    // Creates the window; false when it could not be made (the object is then
    // the caller's to delete). Afterwards the box deletes itself when its
    // window is destroyed.
    bool createWindow();

    void setIcon(const std::wstring& icon) override;
    void setTitle(const std::wstring& title) override;
    void setText(const std::wstring& text) override;
    void setCloseCallback(std::function<void()> callback) override;
    void addButton(const MessageButton& button) override;

    void Notify(windowkit::TNotifyUI& msg) override;

    // The texts of all open boxes; main thread only.
    static bool isTextOpen(const std::wstring& text);
    // Inserts text; false when a box with it is open already.
    static bool claimText(const std::wstring& text);
    static void releaseText(const std::wstring& text);

protected:
    LPCWSTR GetWindowClassName() const override { return L"KTPlayerMsgFrame"; }
    UINT GetClassStyle() const override { return CS_HREDRAW | CS_VREDRAW; }
    void OnFinalMessage(HWND hWnd) override;
    void InitWindow() override {}
    std::wstring GetSkinFolder() override { return std::wstring(); }
    std::wstring GetSkinFile() override { return m_skinFile; }
    windowkit::UILIB_RESOURCETYPE GetResourceType() const override { return windowkit::UILIB_ZIPRESOURCE; }
    LPCWSTR GetResourceID() const override { return MAKEINTRESOURCEW(s_resourceId); }
    LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

private:
    void releaseOwner();

    static WORD s_resourceId;

    HWND m_owner;
    std::wstring m_skinFile;
    std::function<void()> m_closeCallback;
    std::wstring m_text;
    bool m_holdsOwner = false;
    bool m_deletesItself = false;
};

}  // namespace msg
