/*
 * Drives the installer's main window from the test's own thread, from the start page through
 * progress to the finish page. open builds the core, then the frame, then the link that carries
 * the core's reports to the window; click and notify hand notifications directly to the frame.
 * Posted messages take effect only while the test pumps, so checks that depend on them follow a
 * pumpFor or pumpUntil. Some tests run a real installation, others post the core's messages
 * themselves. Traces of the product are cleared before and after each test, as the tests share one
 * registry and desktop.
 */
#include "assistant/ui/msg/MessageBoxWindow.h"
#include "installer/IUINotify.h"
#include "installer/InstallArgs.h"
#include "installer/InstallConstants.h"
#include "installer/ZPInstallCore.h"
#include "installer/ZPMainFrame.h"
#include "windowkit/UIButton.h"
#include "windowkit/UIContainer.h"
#include "windowkit/UIEdit.h"
#include "windowkit/UILabel.h"
#include "windowkit/UIManager.h"
#include "windowkit/UIProgress.h"
#include "windowkit/UIZipResource.h"

#include "tests/installer/InstallTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UiCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

// The installer's window and its install core in this process, with this
// test program's payload (a small archive) and the installer's skin. The
// window screenshots go to <build>\screenshots.
namespace {

using namespace windowkit;

class InstallWindowTest : public ::testing::Test {
protected:
    // These settings belong to the process, not to a window, and must be in place before the first
    // window or message box loads its skin.
    static void SetUpTestSuite() {
        CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
        CZipResource::Register();
        msg::MessageBoxWindow::setResourceId(ZPMainFrame::kSkinResourceId);
    }
    void SetUp() override {
        traces_.clear();
        // Only the parent is created here. folder_ itself is left to the installation, so a test
        // can tell from its absence that none took place.
        folder_ = test::makeTempDir(L"window") + L"\\assistant\\";
        args_.path = folder_;
    }
    void TearDown() override {
        // A test that clicks tastenowbtn has already closed the window, and one that failed early
        // may have no frame.
        if (frame_ && IsWindow(frame_->GetHWND()))
            DestroyWindow(frame_->GetHWND());
        // Messages still queued are handled while the frame and core exist. The frame goes first
        // because it was built on *core_.
        test::pumpFor(50);
        frame_.reset();
        core_.reset();
        // A message box left open would be found by the next test's FindWindowW and taken for its
        // own.
        while (HWND box = FindWindowW(L"KTPlayerMsgFrame", nullptr))
            DestroyWindow(box);
        // 11 is the length of "\assistant\", so the cut leaves the temporary folder made in SetUp.
        // The two must change together.
        test::removeTree(folder_.substr(0, folder_.size() - 11));
        traces_.clear();
        // The loop's quit message must not end the next test's pumping.
        MSG msg;
        PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }

    void open(bool show = true) {
        core_ = std::make_unique<ZPInstallCore>(args_.path);
        frame_ = std::make_unique<ZPMainFrame>(*core_, args_);
        // The window must exist before the next step, which needs its handle. A failed ASSERT in a
        // helper leaves the helper only; the calling test goes on.
        ASSERT_NE(nullptr, frame_->Create(nullptr, L"install_MainWindow", WS_POPUPWINDOW, 0));
        core_->setUI(new ZPInstallTransferToUI(frame_->GetHWND()));
        frame_->CenterWindow();
        if (show)
            frame_->ShowWindow(true, false);
        test::pumpFor(200);
    }
    CControlUI* find(const wchar_t* name) { return frame_->GetPaintManager().FindControl(name); }
    void click(const wchar_t* name) { notify(L"click", name); }
    // The notification goes past mouse and focus handling, so it reaches the frame even for a
    // hidden or disabled control, as if the control had sent it.
    void notify(const wchar_t* type, const wchar_t* name) {
        TNotifyUI msg;
        msg.sType = type;
        msg.pSender = find(name);
        ASSERT_NE(nullptr, msg.pSender) << name;
        frame_->Notify(msg);
    }
    int page() { return static_cast<CTabLayoutUI*>(find(L"maintab"))->GetCurSel(); }

    // Checks a page's picture and text, and saves it.
    void checkAndSave(HWND window, const std::wstring& file, std::initializer_list<const wchar_t*> controls) {
        test::pumpFor(300);
        int w = 0, h = 0;
        const std::vector<DWORD> pixels = uitest::capture(window, w, h, true);
        ASSERT_GT(w, 0);
        // The window must be one of windowkit's: its user data is read as a WindowImplBase
        // pointer. The main window, the licence window and the message box are all looked up this
        // way.
        auto* manager = reinterpret_cast<WindowImplBase*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        CPaintManagerUI& pm = manager->GetPaintManager();
        for (const wchar_t* name : controls) {
            CControlUI* c = pm.FindControl(name);
            ASSERT_NE(nullptr, c) << name;
            // A flat fill has one colour and a fill with a border two, so drawn content needs at
            // least three.
            EXPECT_GT(uitest::coloursIn(pixels, w, c->GetPos()), 2u) << name << " renders blank in " << file;
            // GetInterface gives null for a control that is no label, and its text is then left
            // out of the glyph check.
            auto* label = static_cast<CLabelUI*>(c->GetInterface(L"Label"));
            std::wstring text = label ? label->GetText() : std::wstring();
            // Line breaks are not drawn, so they need no glyph.
            text.erase(std::remove_if(text.begin(), text.end(), [](wchar_t c) { return c < L' '; }), text.end());
            if (!text.empty()) {
                EXPECT_TRUE(uitest::fontHasGlyphs(pm.GetFont(label->GetFont()), text)) << name;
            }
        }
        EXPECT_TRUE(uitest::savePng(window, uitest::screenshotDir() + file, true));
    }

    installtest::ProductTraces traces_;
    std::wstring folder_;
    InstallArgs args_;
    // Declared before frame_ so that it is also destroyed after it, should TearDown not have reset
    // them.
    std::unique_ptr<ZPInstallCore> core_;
    std::unique_ptr<ZPMainFrame> frame_;
};

}  // namespace

TEST_F(InstallWindowTest, StartPageAndItsCustomArea) {
    open();
    EXPECT_EQ(ZPMainFrame::kStartPage, page());
    EXPECT_FALSE(find(L"userdefinitionsui")->IsVisible());
    EXPECT_EQ(L"\x5FEB\x901F\x5B89\x88C5", find(L"installnowbtn")->GetText());
    EXPECT_TRUE(find(L"installnowbtn")->IsEnabled());
    checkAndSave(frame_->GetHWND(), L"installer_start.png", {L"backgroundImage", L"installnowbtn", L"protocollinkbtn"});

    click(L"userdefinitionBtn");
    EXPECT_TRUE(find(L"userdefinitionsui")->IsVisible());
    EXPECT_TRUE(find(L"backBtn")->IsVisible());
    // The caption differs from the start page's while the custom area is open, and backBtn brings
    // the first one back.
    EXPECT_EQ(L"\x7ACB\x5373\x5B89\x88C5", find(L"installnowbtn")->GetText());
    EXPECT_EQ(folder_, find(L"pathedit")->GetText());
    EXPECT_FALSE(find(L"errorpathnoticeui")->IsVisible());
    checkAndSave(frame_->GetHWND(), L"installer_custom.png", {L"pathedit", L"browsebtn", L"installnowbtn"});

    // Unticking the licence disables the button; ticking enables it again.
    auto* accept = static_cast<COptionUI*>(find(L"acceptprotocolopt"));
    accept->Selected(false);
    test::pumpFor(50);
    EXPECT_FALSE(find(L"installnowbtn")->IsEnabled());
    accept->Selected(true);
    test::pumpFor(50);
    EXPECT_TRUE(find(L"installnowbtn")->IsEnabled());

    // A typed folder that fails the test shows the error state and stays as typed.
    find(L"pathedit")->SetText(L"C:\\ga*mes");
    // SetText alone does not make the frame read the field; the loss of focus does. The result
    // must reach both args_ and the core, or the page and the installation would use different
    // folders.
    notify(L"killfocus", L"pathedit");
    EXPECT_EQ(L"C:\\ga*mes", args_.path);
    EXPECT_EQ(L"C:\\ga*mes", core_->installFolder());
    EXPECT_TRUE(find(L"errorpathnoticeui")->IsVisible());
    EXPECT_FALSE(find(L"installnowbtn")->IsEnabled());
    checkAndSave(frame_->GetHWND(), L"installer_badpath.png", {L"errorpathnoticeui"});
    find(L"pathedit")->SetText(L"C:\\Games");
    notify(L"killfocus", L"pathedit");
    EXPECT_EQ(L"C:\\Games\\assistant", args_.path);
    EXPECT_TRUE(find(L"installnowbtn")->IsEnabled());

    click(L"backBtn");
    EXPECT_FALSE(find(L"userdefinitionsui")->IsVisible());
    EXPECT_EQ(L"\x5FEB\x901F\x5B89\x88C5", find(L"installnowbtn")->GetText());
}

TEST_F(InstallWindowTest, LicenceWindowOpensOnceWithTheLicence) {
    open();
    click(L"protocollinkbtn");
    click(L"protocollinkbtn");
    test::pumpFor(200);
    HWND licence = FindWindowW(L"protocolwnd", nullptr);
    ASSERT_NE(nullptr, licence);
    // The search continues behind the window already found, so null proves that the second click
    // opened no second one.
    EXPECT_EQ(nullptr, FindWindowExW(nullptr, licence, L"protocolwnd", nullptr));
    auto* window = reinterpret_cast<WindowImplBase*>(GetWindowLongPtrW(licence, GWLP_USERDATA));
    const std::wstring text = window->GetPaintManager().FindControl(L"protocoledit")->GetText();
    EXPECT_GT(text.size(), 100u);
    // Found at position 0, the title has nothing before it, such as a byte order mark left over
    // from reading the file.
    EXPECT_EQ(0u, text.find(L"\x6F84\x67AB\x624B\x6E38\x52A9\x624B"));
    checkAndSave(licence, L"installer_licence.png", {L"confirmprotocolbtn", L"protocoledit"});
    PostMessageW(licence, WM_CLOSE, 0, 0);
    ASSERT_TRUE(test::pumpUntil([] { return FindWindowW(L"protocolwnd", nullptr) == nullptr; }, 3000));
    // The main window forgot it: a new one opens.
    click(L"protocollinkbtn");
    test::pumpFor(100);
    EXPECT_NE(nullptr, FindWindowW(L"protocolwnd", nullptr));
}

TEST_F(InstallWindowTest, MissingLicenceAcceptanceStopsTheInstall) {
    open();
    static_cast<COptionUI*>(find(L"acceptprotocolopt"))->Selected(false);
    // Unticking the licence disables this button once messages are pumped, but the direct
    // notification still arrives, which tests the frame's own check. The click also returns with
    // the box still open, so the box must not hold the caller.
    click(L"installnowbtn");
    test::pumpFor(200);
    HWND box = FindWindowW(L"KTPlayerMsgFrame", nullptr);
    ASSERT_NE(nullptr, box);
    checkAndSave(box, L"installer_messagebox.png", {L"descriptlabel", L"titlelabel"});
    auto* window = reinterpret_cast<WindowImplBase*>(GetWindowLongPtrW(box, GWLP_USERDATA));
    EXPECT_EQ(L"\x5FC5\x987B\x63A5\x53D7\x534F\x8BAE\x624D\x80FD\x5B89\x88C5\xFF01",
              window->GetPaintManager().FindControl(L"descriptlabel")->GetText());
    EXPECT_EQ(ZPMainFrame::kStartPage, page());
    EXPECT_FALSE(installtest::exists(folder_));
}

TEST_F(InstallWindowTest, InstallRunsThroughProgressToTheFinishPage) {
    open();
    click(L"installnowbtn");
    // Checked without pumping: the page has to change inside the click itself, before any report
    // from the core is handled.
    EXPECT_EQ(ZPMainFrame::kProgressPage, page());
    checkAndSave(frame_->GetHWND(), L"installer_progress.png", {L"installprogressbar", L"loadingprogresslabel"});
    ASSERT_TRUE(test::pumpUntil([&] { return page() == ZPMainFrame::kFinishPage; }, 20000));
    EXPECT_EQ(100, static_cast<CProgressUI*>(find(L"installprogressbar"))->GetValue());
    EXPECT_EQ(L"100%", find(L"loadingprogresslabel")->GetText());
    EXPECT_TRUE(installtest::exists(folder_ + L"a.txt"));
    EXPECT_EQ(folder_, installtest::readString(HKEY_CURRENT_USER, kProductRegKey, L"InstallDir"));
    checkAndSave(frame_->GetHWND(), L"installer_finish.png", {L"tastenowbtn"});

    // "立即体验" starts the assistant from the folder and ends the installer.
    const std::wstring cmdline = installtest::placeRecordingAssistant(folder_);
    // The recording program is put in place after the installation, which could otherwise
    // overwrite it, and before this click starts it.
    click(L"tastenowbtn");
    // A file that exists may still be empty, so the wait is for content.
    ASSERT_TRUE(test::pumpUntil([&] { return !test::readFile(cmdline).empty(); }, 10000));
    EXPECT_NE(std::string::npos, test::readFile(cmdline).find("--admin --frominstall"));
    EXPECT_EQ(std::string::npos, test::readFile(cmdline).find("--gamepage"));
    EXPECT_FALSE(IsWindow(frame_->GetHWND()));
}

TEST_F(InstallWindowTest, AGamePageFinishStartsTheAssistantOnIt) {
    open();
    // No installation runs in this test, so the folder that the recording program is copied into
    // has to be made first.
    CreateDirectoryW(folder_.c_str(), nullptr);
    const std::wstring cmdline = installtest::placeRecordingAssistant(folder_);
    // The 1 in WPARAM is what adds --gamepage to the command line; the finish page opens without
    // any progress before it.
    PostMessageW(frame_->GetHWND(), MSG_SETUP_FINISH, 1, 0);
    ASSERT_TRUE(test::pumpUntil([&] { return page() == ZPMainFrame::kFinishPage; }, 3000));
    click(L"tastenowbtn");
    ASSERT_TRUE(test::pumpUntil([&] { return !test::readFile(cmdline).empty(); }, 10000));
    EXPECT_NE(std::string::npos, test::readFile(cmdline).find("--admin --frominstall --gamepage"));
}

TEST_F(InstallWindowTest, ProgressCreepsBetweenStepsButNeverBack) {
    open();  // no installation runs: the test posts the core's steps
    auto post = [&](double fraction) {
        // The fraction and the text are allocated here and not freed here: they pass to the window
        // with the message.
        PostMessageW(frame_->GetHWND(), MSG_SETUP_PROGRESS, reinterpret_cast<WPARAM>(new double(fraction)),
                     reinterpret_cast<LPARAM>(new std::wstring(L"x")));
    };
    auto* bar = static_cast<CProgressUI*>(find(L"installprogressbar"));
    post(0.5);
    ASSERT_TRUE(test::pumpUntil([&] { return bar->GetValue() == 50; }, 2000));
    post(0.1);
    // 0.1 is 10 percent and must not pull the bar back from 50. The wait is kept well under a
    // second, as the creep would otherwise have moved it to 51.
    test::pumpFor(200);
    EXPECT_EQ(50, bar->GetValue());
    // The first message started the one-second creep.
    ASSERT_TRUE(test::pumpUntil([&] { return bar->GetValue() == 51; }, 2500));
    EXPECT_EQ(L"51%", find(L"loadingprogresslabel")->GetText());
    post(0.94);
    ASSERT_TRUE(test::pumpUntil([&] { return bar->GetValue() == 95; }, 2500));
    // 94 creeps to 95 and stops there. The wait is longer than one creep step, so a bar still
    // moving would show 96.
    test::pumpFor(1500);
    EXPECT_EQ(95, bar->GetValue());
}
