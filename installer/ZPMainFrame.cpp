/*
 * Links the installer window to the install core: clicks and edits become calls on core_, and the
 * core's messages come back through HandleCustomMessage as progress, questions, errors or the
 * finish page. Attended and unattended runs meet in beginProgress; only the attended one passes
 * the checks in startInstallation first. The chosen folder lives in args_.path, and
 * setInstallFolder copies each change to the core, so both must agree before an install starts.
 * Two timers run during the install, one changing the background picture and one moving the bar on
 * between reports. InitWindow has to run before either of them ticks.
 */
#include "installer/ZPMainFrame.h"

#include "assistant/ui/msg/MessageBox.h"
#include "installer/IUINotify.h"
#include "installer/InstallArgs.h"
#include "installer/InstallConstants.h"
#include "installer/InstallLocation.h"
#include "installer/InstallTexts.h"
#include "installer/ProtocolWnd.h"
#include "installer/ZPInstallCore.h"
#include "utility/log/logger.h"
#include "utility/system/ScopedWin.h"
#include "utility/system/process.h"
#include "windowkit/UIButton.h"
#include "windowkit/UIContainer.h"
#include "windowkit/UIEdit.h"
#include "windowkit/UIProgress.h"

#include <shlobj.h>

#include <memory>

using namespace windowkit;
using utility::logger;

namespace {

const wchar_t kBackStart[] = L"file='setup_wnd_back.png' dest='0,0,500,440' mask='0xffff00ff'";
const wchar_t kBackProgress[] = L"file='setup_wnd_back_start.png' dest='0,0,500,440' mask='0xffff00ff'";
const wchar_t kBackFinish[] = L"file='setup_wnd_back_end.png' dest='0,0,500,440' mask='0xffff00ff'";
const wchar_t* const kSlides[] = {
    L"file='setup_wnd_back_start.png' dest='0,0,500,440' mask='0xffff00ff'",
    L"file='setup_wnd_back1.png' dest='0,0,500,440' mask='0xffff00ff'",
    L"file='setup_wnd_back2.png' dest='0,0,500,440' mask='0xffff00ff'",
};
// The comparison is a strict less-than, so exactly 1024 MB free is enough.
constexpr double kMinimumFreeMegabytes = 1024;

// A question whose "取消" and close button both quit the installer.
void askOrQuit(HWND window, const wchar_t* title, std::function<void()> ok) {
    // Posting lets the box's callback return before the window starts to close. The handle is
    // captured by value because the callbacks outlive this function.
    auto quit = [window] { ::PostMessageW(window, WM_CLOSE, 0, 0); };
    msg::IMessageBox* box = msg::createMessageBox(window, msg::kMessageBoxSkin);
    // Without a box the question cannot be asked, so this counts as the answer to quit.
    if (!box) {
        quit();
        return;
    }
    box->setTitle(title);
    box->setText(texts::kAssistantRunning);
    box->addButton(msg::okButton(std::move(ok)));
    box->addButton(msg::cancelButton(quit));
    box->setCloseCallback(quit);
}

// Preselects the current folder once the dialog exists. TRUE tells the dialog that data is a path
// string and not an item list.
int CALLBACK browseCallback(HWND window, UINT msg, LPARAM, LPARAM data) {
    if (msg == BFFM_INITIALIZED)
        SendMessageW(window, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}

}  // namespace

ZPMainFrame::ZPMainFrame(ZPInstallCore& core, InstallArgs& args) : core_(core), args_(args) {}

void ZPMainFrame::InitWindow() {
    SetWindowTextW(m_hWnd, texts::kWindowTitle);
    SetIcon(107);
    showCustomArea(false);
    selectPage(kStartPage);
    refreshPathArea();
    slides_.assign(std::begin(kSlides), std::end(kSlides));
}

void ZPMainFrame::selectPage(int page) {
    if (auto* tab = find<CTabLayoutUI>(L"maintab"))
        tab->SelectItem(page);
    // The licence and package pages have no picture here, so they keep the one shown before.
    const wchar_t* back = page == kStartPage ? kBackStart : page == kProgressPage ? kBackProgress
                                                         : page == kFinishPage   ? kBackFinish
                                                                                 : nullptr;
    if (back)
        find<CControlUI>(L"backgroundImage")->SetBkImage(back);
    showCustomArea(customArea_);
}

void ZPMainFrame::showCustomArea(bool show) {
    customArea_ = show;
    find<CControlUI>(L"userdefinitionsui")->SetVisible(show);
    find<CControlUI>(L"backBtn")->SetVisible(show);
    find<CControlUI>(L"userdefinitionBtn")->SetVisible(!show);
    find<CControlUI>(L"installnowbtn")->SetText(show ? texts::kInstallNow : texts::kQuickInstall);
}

void ZPMainFrame::refreshPathArea() {
    const bool valid = InstallLocation::isValidPath(args_.path);
    auto* edit = find<CEditUI>(L"pathedit");
    // The text differs when applyInstallFolder has turned the typed folder into another path; the
    // edit then shows what will really be used.
    if (edit->GetText() != args_.path)
        edit->SetText(args_.path);
    find<CControlUI>(L"errorpathnoticeui")->SetVisible(!valid);
    find<CControlUI>(L"installnowbtn")->SetEnabled(valid && find<COptionUI>(L"acceptprotocolopt")->IsSelected());
    if (valid) {
        edit->SetAttribute(L"normalimage", L"file='browse_button.png' source='0,0,10,10' corner='4,4,4,4'");
        edit->SetAttribute(L"hotimage", L"file='browse_button.png' source='10,0,20,10' corner='4,4,4,4'");
        edit->SetAttribute(L"focusedimage", L"file='browse_button.png' source='20,0,30,10' corner='4,4,4,4'");
    } else {
        const wchar_t error[] = L"file='error_edit_bg.png' source='0,0,10,10' corner='4,4,4,4'";
        edit->SetAttribute(L"normalimage", error);
        edit->SetAttribute(L"hotimage", error);
        edit->SetAttribute(L"focusedimage", error);
    }
    edit->Invalidate();
}

void ZPMainFrame::setInstallFolder(const std::wstring& text) {
    if (text == args_.path)
        return;
    // The result depends on the old path as well as the new text, so the stored path, not the raw
    // text, goes to the core.
    args_.path = InstallLocation::applyInstallFolder(args_.path, text);
    core_.setInstallFolder(args_.path);
    refreshPathArea();
}

void ZPMainFrame::chooseFolder() {
    BROWSEINFOW info = {};
    info.hwndOwner = m_hWnd;
    info.lpszTitle = texts::kChooseFolder;
    info.ulFlags = BIF_NEWDIALOGSTYLE | BIF_EDITBOX | BIF_RETURNONLYFSDIRS;
    info.lpfn = browseCallback;
    info.lParam = reinterpret_cast<LPARAM>(args_.path.c_str());
    // The shell allocates the item list and the caller must free it. It is null when the user
    // cancels, and the folder then stays as it was.
    utility::ScopedCoTaskMem<LPITEMIDLIST> chosen(SHBrowseForFolderW(&info));
    if (!chosen)
        return;
    wchar_t folder[MAX_PATH] = {};
    // Fails for items that are not file system folders, which also leaves the path alone.
    if (SHGetPathFromIDListW(chosen.get(), folder))
        setInstallFolder(folder);
}

void ZPMainFrame::startInstallation() {
    // Only the first problem is reported. The path is validated before its free space is queried.
    const wchar_t* problem = nullptr;
    if (!find<COptionUI>(L"acceptprotocolopt")->IsSelected())
        problem = texts::kAcceptLicence;
    else if (!InstallLocation::isValidPath(args_.path))
        problem = texts::kInvalidPath;
    else if (InstallLocation::freeMegabytes(args_.path) < kMinimumFreeMegabytes)
        problem = texts::kNoSpace;
    if (problem) {
        msg::showMessageBox(m_hWnd, problem, texts::kError, msg::okButton(nullptr));
        return;
    }
    beginProgress(true);
}

void ZPMainFrame::startUnattended() {
    beginProgress(false);
}

void ZPMainFrame::beginProgress(bool checkRunning) {
    selectPage(kProgressPage);
    find<CControlUI>(L"backgroundImage")->SetBkImage(kBackProgress);
    core_.startInstall(checkRunning);
    // The first slide is the picture already on screen, so the first visible change comes with the
    // second tick, after about 10 seconds.
    slidePosition_ = 0;
    SetTimer(m_hWnd, kSlideTimer, 5000, nullptr);
}

void ZPMainFrame::displayProgress(int percent) {
    // Core reports and creep ticks both pass through here; a value that progress_ refuses changes
    // neither bar nor label.
    if (!progress_.show(percent))
        return;
    auto* bar = find<CProgressUI>(L"installprogressbar");
    find<CControlUI>(L"loadingprogresslabel")->SetText(std::to_wstring(percent) + L"%");
    bar->SetValue(percent);
    const RECT pos = bar->GetPos();
    find<CControlUI>(L"loadingprogressleft")
        ->SetFixedWidth(InstallProgress::labelSpacerWidth(percent, pos.right - pos.left));
}

void ZPMainFrame::onCreepTick() {
    const int value = find<CProgressUI>(L"installprogressbar")->GetValue();
    // A bar standing exactly at the limit still moves once more, so creeping alone ends at
    // kCreepLimit + 1 at most.
    if (value > InstallProgress::kCreepLimit) {
        KillTimer(m_hWnd, kCreepTimer);
        return;
    }
    displayProgress(value + 1);
}

void ZPMainFrame::onSlideTick() {
    if (slidePosition_ < slides_.size())
        find<CControlUI>(L"backgroundImage")->SetBkImage(slides_[slidePosition_]);
    // With three slides the position runs 0, 1, 2, 0. The remainder needs a non-empty slides_,
    // which InitWindow provides.
    slidePosition_ = (slidePosition_ + 1) % slides_.size();
}

void ZPMainFrame::onFinish(bool gamePage) {
    KillTimer(m_hWnd, kSlideTimer);
    KillTimer(m_hWnd, kCreepTimer);
    find<CProgressUI>(L"installprogressbar")->SetValue(100);
    selectPage(kFinishPage);
    // Must be stored before finishAndQuit, which turns it into a command line switch.
    gamePage_ = gamePage;
    // Update is tested first, so a run that is both silent and an update still starts the
    // assistant. An attended run stays on the finish page until the user clicks.
    if (args_.fromUpdate) {
        finishAndQuit();
    } else if (args_.silent) {
        logger::doLog(logger::kPerf, L"silence quit");
        Close(IDOK);
    }
}

void ZPMainFrame::finishAndQuit() {
    std::wstring folder = args_.path;
    if (!folder.empty() && folder.back() == L'\\')
        folder.pop_back();
    std::wstring params = args_.fromUpdate ? L"--admin" : L"--admin --frominstall";
    if (gamePage_)
        params += L" --gamepage";
    utility::process::shell(folder + L"\\" + kAssistantExe, params, true, false);
    Close(IDOK);
}

void ZPMainFrame::onUnzipError() {
    KillTimer(m_hWnd, kCreepTimer);
    if (args_.silent || args_.fromUpdate) {
        // Nobody would see a box: the window is hidden.
        logger::doLog(logger::kError, L"unattended install failed: the files could not be written to %s",
                      args_.path.c_str());
        // Set before closing, so that failed() reports it once the window has gone.
        failed_ = true;
        Close(IDABORT);
        return;
    }
    const HWND window = m_hWnd;
    msg::showMessageBox(m_hWnd, texts::kUnzipError, texts::kError,
                        msg::okButton([window] { ::PostMessageW(window, WM_CLOSE, 0, 0); }),
                        [window] { ::PostMessageW(window, WM_CLOSE, 0, 0); });
}

void ZPMainFrame::showProtocol() {
    // The licence window is reused until onProtocolClosed clears the pointer; the next click then
    // creates a new one.
    if (!protocol_) {
        protocol_ = new ProtocolWnd(*this);
        if (!protocol_->Create(m_hWnd, L"protocolWnd", WS_POPUPWINDOW, 0)) {
            delete protocol_;
            // Cleared so that a later click tries again.
            protocol_ = nullptr;
            return;
        }
        protocol_->CenterWindow();
    }
    protocol_->ShowWindow(true, true);
}

void ZPMainFrame::Notify(TNotifyUI& msg) {
    // Without a sender the name is empty and matches no control, so the branches below that use
    // pSender always have one.
    const std::wstring name = msg.pSender ? msg.pSender->GetName() : std::wstring();
    if (msg.sType == L"click") {
        if (name == L"protocollinkbtn")
            showProtocol();
        else if (name == L"installnowbtn")
            startInstallation();
        else if (name == L"browsebtn")
            chooseFolder();
        else if (name == L"tastenowbtn")
            finishAndQuit();
        else if (name == L"userdefinitionBtn")
            showCustomArea(true);
        else if (name == L"backBtn")
            showCustomArea(false);
    } else if (msg.sType == L"selectchanged" && name == L"acceptprotocolopt") {
        refreshPathArea();
    } else if (msg.sType == L"killfocus" && name == L"pathedit") {
        setInstallFolder(msg.pSender->GetText());
    }
    WindowImplBase::Notify(msg);
}

LRESULT ZPMainFrame::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    // Assumed handled; unknown messages and foreign timers set it back to false.
    bHandled = true;
    switch (uMsg) {
    case MSG_SETUP_PROGRESS: {
        // Both pointers belong to this handler once the message arrives. The text is not displayed
        // but still has to be taken over, or it would leak.
        std::unique_ptr<double> fraction(reinterpret_cast<double*>(wParam));
        std::unique_ptr<std::wstring> text(reinterpret_cast<std::wstring*>(lParam));
        const int percent = InstallProgress::percentOf(*fraction);
        // The first report starts the creep at one step per second. A later report of 70 sets the
        // same timer again, which replaces its interval with 3 seconds.
        if (!creepStarted_ || percent == 70)
            SetTimer(m_hWnd, kCreepTimer, creepStarted_ ? 3000 : 1000, nullptr);
        creepStarted_ = true;
        displayProgress(percent);
        return 0;
    }
    case MSG_SETUP_MAINRUNNING:
        KillTimer(m_hWnd, kCreepTimer);
        // The progress page and slide timer are still active, so only the core is started again,
        // this time without the check that stopped it.
        askOrQuit(m_hWnd, texts::kError, [this] { core_.startInstall(false); });
        return 0;
    case MSG_SETUP_FINISH:
        onFinish(wParam == 1);
        return 0;
    case MSG_SETUP_UNZIP_ERROR:
        onUnzipError();
        return 0;
    case MSG_SETUP_CHECK_MAINRUNNING:
        logger::doLog(logger::kPerf, L"MSG_SETUP_CHECK_MAINRUNNING");
        // Here nothing has been started yet: agreeing ends both processes and leaves the user on
        // the current page.
        askOrQuit(m_hWnd, texts::kNotice, [] {
            InstallLocation::killProcess(kAssistantExe);
            InstallLocation::killProcess(kUpdaterExe);
        });
        return 0;
    case WM_TIMER:
        if (wParam == kSlideTimer)
            onSlideTick();
        else if (wParam == kCreepTimer)
            onCreepTick();
        else
            bHandled = false;
        return 0;
    default:
        bHandled = false;
        return 0;
    }
}

LRESULT ZPMainFrame::OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    // The window can be closed in the middle of an install, when both timers may still be running.
    KillTimer(m_hWnd, kSlideTimer);
    KillTimer(m_hWnd, kCreepTimer);
    PostQuitMessage(0);
    return WindowImplBase::OnDestroy(uMsg, wParam, lParam, bHandled);
}
