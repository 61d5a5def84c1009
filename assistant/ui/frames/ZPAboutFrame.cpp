/*
 * Fills the version label and the forum link as the window opens, and passes a click on the link
 * to openUrl_, if one was given.
 */
#include "assistant/ui/frames/ZPAboutFrame.h"

#include "assistant/services/WebServices.h"
#include "windowkit/UIControl.h"

void ZPAboutFrame::InitWindow() {
    setText(L"versionLabel", L"澄枫手游助手(1.0.13)");
    setText(L"protocollinkbtn", webservices::forumServer());
}

void ZPAboutFrame::Notify(windowkit::TNotifyUI& msg) {
    if (msg.sType == L"click" && msg.pSender && msg.pSender->GetName() == L"protocollinkbtn" && openUrl_)
        openUrl_(webservices::forumServer() + L"/");
    ZPPopupFrame::Notify(msg);
}
