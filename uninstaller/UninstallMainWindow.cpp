/*
 * Shows the uninstaller's pages and passes the user's clicks to the notify target. Worker results
 * arrive as posted messages, so the controls are changed on the window thread by
 * HandleCustomMessage. A page change sets the tab's index and usually the background picture with
 * it. Closing by a cancel button reaches the logic through OnFinalMessage, which reports onClosed.
 */
#include "uninstaller/UninstallMainWindow.h"

#include <string>

#include "uninstaller/IUninstall.h"
#include "uninstaller/ProcessList.h"
#include "windowkit/UIContainer.h"
#include "windowkit/UIControl.h"
#include "windowkit/UIProgress.h"

namespace {

const wchar_t kConfirmPicture[] = L"uninstall_selected1.png";
const wchar_t kRunningPicture[] = L"file='uninstall_selected2.png' dest='0,0,500,400' mask='0xffff00ff'";
const wchar_t kProgressPicture[] = L"file='uninstalling.png' dest='0,0,500,400' mask='0xffff00ff'";
const wchar_t kFinishedPicture[] = L"file='uninstall_sucess.png' dest='0,0,500,400' mask='0xffff00ff'";

}  // namespace

void UninstallMainWindow::InitWindow() {
    SetWindowTextW(m_hWnd, L"\x6F84\x67AB\x624B\x6E38\x52A9\x624B");  // 澄枫手游助手
}

void UninstallMainWindow::OnFinalMessage(HWND) {
    if (notify_)
        notify_->onClosed();
}

void UninstallMainWindow::showPage(int index, const wchar_t* picture) {
    // Controls are looked up by name on each call, and one the skin does not have is skipped.
    if (auto* tab = m_PaintManager.FindControl(L"maintab"))
        tab->SetAttribute(L"selectedid", std::to_wstring(index));
    if (auto* background = m_PaintManager.FindControl(L"backgroundImage"))
        background->SetBkImage(picture);
}

void UninstallMainWindow::selectPage(int index) {
    if (index == kPageProgress) {
        // Only the progress page brings its picture along here; for other pages the background
        // stays as it was.
        showPage(index, kProgressPicture);
    } else if (auto* tab = m_PaintManager.FindControl(L"maintab")) {
        tab->SetAttribute(L"selectedid", std::to_wstring(index));
    }
}

void UninstallMainWindow::showPercent(int percentage) {
    // Equal values pass, so the first 0 still sets up the label and bar.
    if (percentage < highestPercent_)
        return;
    highestPercent_ = percentage;
    if (auto* label = m_PaintManager.FindControl(L"loadingprogresslabel"))
        label->SetText(std::to_wstring(percentage) + L"%");
    // The cast is unchecked: the skin must use this name for a progress control only.
    auto* bar = static_cast<windowkit::CProgressUI*>(m_PaintManager.FindControl(L"installprogressbar"));
    if (!bar)
        return;
    bar->SetValue(percentage);
    // The label rides above the bar's end without leaving the window.
    const int barWidth = bar->GetPos().right - bar->GetPos().left;
    // For a bar 400 wide, 50% gives x = 200 and a spacer of 180. At 100%, x = 400 is beyond 360,
    // so the spacer is 360. At 2%, x = 8 gives -12, which is raised to 1 below.
    const int x = static_cast<int>(percentage / 100.0 * barWidth);
    int width = 1;
    if (x >= 1)
        width = x > barWidth - 40 ? x - 40 : x - 20;
    if (auto* left = m_PaintManager.FindControl(L"loadingprogressleft"))
        left->SetFixedWidth(width < 1 ? 1 : width);
}

void UninstallMainWindow::endProgramByName(const wchar_t* name) {
    endProgramsNamed(name);
}

void UninstallMainWindow::Notify(windowkit::TNotifyUI& msg) {
    // Without a notify target, clicks go to the base class like other notifications.
    if (msg.sType == L"click" && msg.pSender && notify_) {
        const std::wstring& name = msg.pSender->GetName();
        if (name == L"uninstCancelBtn" || name == L"uninstCancel2Btn") {
            Close(1);
            return;
        }
        if (name == L"uninstSureBtn") {
            notify_->onConfirm();
            return;
        }
        if (name == L"uninstSure2Btn") {
            // Both programs are ended before onContinue starts the removal. The calls block the
            // window thread, so the progress page appears only afterwards.
            endProgramByName(L"zpmarket.exe");
            endProgramByName(L"zpmkupdate.exe");
            selectPage(kPageProgress);
            notify_->onContinue();
            return;
        }
    }
    WindowImplBase::Notify(msg);
}

LRESULT UninstallMainWindow::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    bHandled = true;
    switch (uMsg) {
    case kMsgConfirmPage:
        showPage(kPageConfirm, kConfirmPicture);
        break;
    case kMsgRunningPage:
        // The notice is painted into the page's picture; the text is only freed.
        delete reinterpret_cast<std::wstring*>(lParam);
        showPage(kPageRunning, kRunningPicture);
        break;
    case kMsgCheckPassed:
        // The passed check comes back to the logic here, now on the window thread, and starts the
        // uninstall step.
        if (notify_)
            notify_->onContinue();
        break;
    case kMsgProgress: {
        delete reinterpret_cast<std::wstring*>(wParam);
        auto* fraction = reinterpret_cast<double*>(lParam);
        // The fraction is cut, not rounded: 0.459 shows as 45. A null pointer counts as 0, which
        // showPercent ignores once the bar has moved.
        const int percentage = fraction ? static_cast<int>(*fraction * 100) : 0;
        delete fraction;
        showPercent(percentage);
        break;
    }
    case kMsgFinishedPage:
        showPage(kPageFinished, kFinishedPicture);
        break;
    default:
        // Tells the caller that the message was not dealt with here.
        bHandled = false;
        break;
    }
    return 0;
}
