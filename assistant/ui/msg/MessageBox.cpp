/*
 * Opens message boxes and fills them in. The showMessageBox overloads all go through show, which
 * claims the text, creates the window and then sets title, text, buttons and an optional close
 * callback. The claim passes to the box with setText, and its destructor gives it back.
 */
#include "assistant/ui/msg/MessageBox.h"

#include "assistant/ui/msg/MessageBoxWindow.h"

#include <initializer_list>

namespace msg {

const wchar_t kMessageBoxSkin[] = L"msg/xml_messagebox.xml";

namespace {

const wchar_t kNoticeIcon[] = L"notice";

void show(HWND owner, const std::wstring& text, const std::wstring& title,
          std::initializer_list<const MessageButton*> buttons, std::function<void()>* closeCallback) {
    // A repeated text ends here without a box, and none of the callbacks given with it will run.
    if (!MessageBoxWindow::claimText(text))
        return;
    IMessageBox* box = createMessageBox(owner, kMessageBoxSkin);
    if (!box) {
        // No box took over the text, so the claim is returned here; otherwise this text could
        // never be shown again.
        MessageBoxWindow::releaseText(text);
        return;
    }
    box->setIcon(kNoticeIcon);
    box->setTitle(title);
    box->setText(text);
    for (const MessageButton* button : buttons)
        box->addButton(*button);
    if (closeCallback)
        box->setCloseCallback(std::move(*closeCallback));
}

}  // namespace

IMessageBox* createMessageBox(HWND owner, const std::wstring& skinFile) {
    auto* box = new MessageBoxWindow(owner, skinFile);
    if (!box->createWindow()) {
        // Still the caller's to delete, as its window was not made; the destructor also gives the
        // owner back.
        delete box;
        return nullptr;
    }
    box->CenterWindow();
    box->ShowWindow(true, true);
    return box;
}

void showMessageBox(HWND owner, const std::wstring& text, const std::wstring& title, const MessageButton& button) {
    show(owner, text, title, {&button}, nullptr);
}

void showMessageBox(HWND owner, const std::wstring& text, const std::wstring& title, const MessageButton& first,
                    const MessageButton& second) {
    show(owner, text, title, {&first, &second}, nullptr);
}

void showMessageBox(HWND owner, const std::wstring& text, const std::wstring& title, const MessageButton& button,
                    std::function<void()> closeCallback) {
    show(owner, text, title, {&button}, &closeCallback);
}

}  // namespace msg
