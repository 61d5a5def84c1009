/*
 * Drives the update check from the server's reply to the downloaded updater, first without a
 * window and then through the real one. Reply bodies go straight into the parser, a recorder takes
 * the owner's place for the check alone, and the fixture works the view and its frame with mouse
 * messages. Replies and updater files have to be published and the settings written before a check
 * starts. Results are awaited by pumping messages until a page, a flag or a file changes. The
 * tests share one updater path and one settings file, so they cannot run side by side in the same
 * folders.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assistant/services/DownloadedProgram.h"
#include "assistant/services/ZPUpdateImpl.h"
#include "assistant/ui/update/ZPUpdateFrame.h"
#include "assistant/ui/update/ZPUpdateView.h"
#include "tests/support/Signing.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UiTestSupport.h"
#include "tests/support/WebStub.h"
#include "utility/system/ustring.h"
#include "windowkit/UIControl.h"
#include "windowkit/UILabel.h"

namespace {

using test::signing::Variant;

TEST(ZPUpdateReply, OnlyAnObjectWithStringVersionAndUrlNamesANewerVersion) {
    // version and url are what parseReply must hand out when newer is true; for a refused body
    // they are placeholders that the loop does not compare.
    struct Case {
        const char* body;
        bool newer;
        const wchar_t* version;
        const wchar_t* url;
    };
    // The accepted rows show that key order, an extra key and text after the number do no harm.
    // The refused ones each break one condition: a numeric version, an absent or null field, an
    // array in place of the object, an empty body, and a last row that lacks its closing brace.
    const Case cases[] = {
        {R"({"version":"1.0.14","url":"http://h/u.exe"})", true, L"1.0.14", L"http://h/u.exe"},
        {R"({"url":"http://h/u.exe","version":"1.0.14 正式版","extra":1})", true, L"1.0.14 正式版", L"http://h/u.exe"},
        {R"({"version":1014,"url":"http://h/u.exe"})", false, L"", L""},
        {R"({"version":"1.0.14"})", false, L"", L""},
        {R"({"url":"http://h/u.exe"})", false, L"", L""},
        {R"({"version":"1.0.14","url":null})", false, L"", L""},
        {R"(["1.0.14","http://h/u.exe"])", false, L"", L""},
        {R"({})", false, L"", L""},
        {"", false, L"", L""},
        {R"({"version":"1.0.14","url":"http://h/u.exe")", false, L"", L""},
    };
    for (const Case& c : cases) {
        std::wstring version, url;
        EXPECT_EQ(c.newer, ZPUpdateImpl::parseReply(c.body, version, url)) << c.body;
        // Only an accepted reply promises anything about the two output strings, so their content
        // after a refusal is left open.
        if (c.newer) {
            EXPECT_EQ(c.version, version);
            EXPECT_EQ(c.url, url);
        }
    }
}

// Records what the check reports, in place of the update window.
class RecordingOwner : public IUpdateOwner {
public:
    // The flag is recorded before the answer is given, so a declined check still shows in begun
    // while answers stays as it was. That difference is how the test tells "declined" from "never
    // asked the owner".
    bool beginCheck(bool silent) override {
        begun.push_back(silent);
        return accept;
    }
    void checked(bool newer, const std::wstring& version, const std::wstring& url) override {
        answers.push_back((newer ? L"newer " : L"none ") + version + L" " + url);
    }
    // What beginCheck returns; false plays an owner that is busy and wants no check.
    bool accept = true;
    std::vector<bool> begun;
    std::vector<std::wstring> answers;
};

TEST(ZPUpdateCheck, AnswersItsOwnerWithoutAWindowAndAsksNothingWhenTheOwnerDeclines) {
    ASSERT_TRUE(test::WebStub::publish("upd-owner/checkKTHelperVersion", R"({"version":"1.0.14","url":"http://h/u.exe"})"));
    // The API address is set to the folder published just above, so this has to come before
    // checkUpdate.
    ASSERT_TRUE(test::signing::writeSettings(test::binDir(), test::WebStub::url(L"/upd-owner")));
    RecordingOwner owner;
    ZPUpdateImpl update(owner);
    update.checkUpdate(true);
    EXPECT_TRUE(test::pumpUntil([&] { return !owner.answers.empty(); }, 20000));
    EXPECT_EQ(std::vector<bool>{true}, owner.begun);
    EXPECT_EQ(std::vector<std::wstring>{L"newer 1.0.14 http://h/u.exe"}, owner.answers);

    // A download under way: the owner declines and the server is not asked.
    owner.accept = false;
    update.checkUpdate(false);
    // That nothing happens cannot be waited for, so 300 ms of pumping gives an unwanted request or
    // answer time to show before the counts are compared. Both must still be 1, from the first
    // check.
    test::pumpFor(300);
    EXPECT_EQ((std::vector<bool>{true, false}), owner.begun);
    EXPECT_EQ(1u, owner.answers.size());
    EXPECT_EQ(1u, test::WebStub::receivedBy("upd-owner/checkKTHelperVersion").size());

    // A ready updater stays ready when a later window closes without one.
    EXPECT_FALSE(update.updateReady());
    // true followed by false must leave updateReady() true: the flag is only ever raised here, so
    // a later window that ends without an updater cannot take back one already fetched.
    update.updateFinished(true);
    update.updateFinished(false);
    EXPECT_TRUE(update.updateReady());
    // This test has no fixture to tidy up after it, so it removes the settings itself; left
    // behind, they would point later tests at this folder.
    DeleteFileW((test::binDir() + L"service.ini").c_str());
}

// The checker and its window in this process, against the web stand-in: each
// test serves its replies below a folder of its own ("/<folder>/...") and
// points the API address there; the updater goes to the user's temporary
// folder and leaves its marker there when it runs.
class ZPUpdateTest : public ::testing::Test {
protected:
    // An updater or marker left by an earlier run would upset the checks that these files are
    // absent, so both go before the view exists. The skin is chosen first because the windows are
    // built from it.
    void SetUp() override {
        uitest::useAssistantSkin();
        DeleteFileW(ZPUpdateImpl::updaterPath().c_str());
        DeleteFileW((downloadedprogram::folder() + L"program_ran.txt").c_str());
        update_ = std::make_unique<ZPUpdateView>(nullptr);
    }
    // The view goes first and the pumping lets its closing messages run, so the files are deleted
    // only after the window has had time to finish with them.
    void TearDown() override {
        update_.reset();  // closes the window
        test::pumpFor(50);
        DeleteFileW(ZPUpdateImpl::updaterPath().c_str());
        DeleteFileW((downloadedprogram::folder() + L"program_ran.txt").c_str());
        DeleteFileW((test::binDir() + L"service.ini").c_str());
    }

    // The API address names folder; its version check answers reply.
    void serve(const std::string& folder, const std::string& reply) {
        // With an empty reply nothing is published and the folder keeps the stub's default answer;
        // the settings are still pointed at it.
        if (!reply.empty()) {
            ASSERT_TRUE(test::WebStub::publish(folder + "/checkKTHelperVersion", reply));
        }
        ASSERT_TRUE(test::signing::writeSettings(test::binDir(), test::WebStub::url(L"/" + toWide(folder))));
    }
    // A newer version whose updater is the stand-in's variant, fetched with
    // the stub's fault options in query.
    void serveNewer(const std::string& folder, Variant variant, const std::string& query = "") {
        // The query is added to the address in the reply but not to the published name. With
        // folder "upd-cut" and query "?cut=300000" the file is published as upd-cut/updater.exe,
        // the reply names that path with ?cut=300000 behind it, and rangesOf is later asked for
        // the plain path. A failed ASSERT leaves only this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        const std::wstring program = test::signing::program(L"zpfake_updater", variant);
        ASSERT_TRUE(test::WebStub::publish(folder + "/updater.exe", test::readFile(program)));
        const std::wstring url = test::WebStub::url(L"/" + toWide(folder) + L"/updater.exe" + toWide(query));
        serve(folder, "{\"version\":\"1.0.14\",\"url\":\"" + utility::ustring::toUtf8(url) + "\"}");
    }
    static std::wstring toWide(const std::string& text) { return utility::ustring::toWString(text); }

    ZPUpdateFrame* window() { return update_->window(); }
    // window() is null before the first check and again once the window has closed or finished, so
    // the helpers that poll test it first. text() and click() do not, and need an open window.
    bool visible() { return window() && IsWindowVisible(window()->GetHWND()); }
    // A window that is gone counts as ended, because a completed download makes the view forget
    // its window. Callers that expect a failure must therefore check window() afterwards.
    bool downloadEnded() { return !window() || !window()->downloading(); }
    bool onPage(int page) { return window() && window()->currentPage() == page; }
    std::wstring text(const wchar_t* name) {
        windowkit::CControlUI* control = window()->GetPaintManager().FindControl(name);
        // The marker keeps a control that was not found apart from one whose text is empty.
        return control ? control->GetText() : L"<none>";
    }
    void click(const wchar_t* name) {
        windowkit::CControlUI* button = window()->GetPaintManager().FindControl(name);
        ASSERT_NE(nullptr, button);
        // The click lands in the middle of the control, in client coordinates: a button from 10 to
        // 50 across and 20 to 40 down is hit at (30, 30). The control must be laid out on the
        // current page, or its rectangle means nothing.
        const RECT rc = button->GetPos();
        const LPARAM pt = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        const HWND hWnd = window()->GetHWND();
        // Move, press and release are sent in the order a real mouse gives them. SendMessageW
        // returns after the window has handled each one, so a test may check the new page right
        // after click().
        SendMessageW(hWnd, WM_MOUSEMOVE, 0, pt);
        SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, pt);
        SendMessageW(hWnd, WM_LBUTTONUP, 0, pt);
    }
    // Pumps like the message loop until done; notes a WM_QUIT on the way.
    bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
        // The unsigned difference of two tick counts stays right even when the counter wraps to
        // zero in between.
        const DWORD start = GetTickCount();
        while (!done()) {
            // The condition gets one last look at the deadline, since the messages just dispatched
            // may have met it.
            if (GetTickCount() - start >= timeoutMs)
                return done();
            // Wakes on any message, but after 10 ms at the latest, so a condition that changes
            // without a message, such as a file or a server record, is noticed too.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                // A quit message is taken out and remembered instead of ending the loop, so the
                // test can go on to examine the state the program would have quit in.
                if (msg.message == WM_QUIT) {
                    quitPosted_ = true;
                    continue;
                }
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        return true;
    }
    // Checks, accepts the newer version and waits for its download to end
    // without the updater: the window stays on its progress page, nothing is
    // ready, nothing is left on disk and the program goes on.
    void acceptUntilTheDownloadFails() {
        // Needs a newer version already served. The check is a user's one, not silent.
        update_->checkUpdate(false);
        ASSERT_TRUE(pumpUntil([&] { return onPage(ZPUpdateFrame::PageNewVersion); }, 20000));
        click(L"updateSureBtn");
        ASSERT_TRUE(pumpUntil([&] { return downloadEnded(); }, 30000));
        // Leaves time for a late close or quit message, so that a download wrongly taken as
        // complete shows up in the checks below.
        test::pumpFor(200);
        ASSERT_NE(nullptr, window()) << "the download was taken as complete";
        EXPECT_EQ(ZPUpdateFrame::PageDownloading, window()->currentPage());
        EXPECT_FALSE(update_->updateReady());
        EXPECT_FALSE(quitPosted_);
        EXPECT_FALSE(fileExists(ZPUpdateImpl::updaterPath()));
        // Neither the finished file nor the one with ".download" added to its name may remain
        // after a failure.
        EXPECT_FALSE(fileExists(ZPUpdateImpl::updaterPath() + L".download"));
    }
    // Every failure to read the attributes counts as absent, not just a file that does not exist.
    bool fileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

    // Owns the checker and, through it, the window that window() returns; replaced for each test,
    // so no ready flag carries over.
    std::unique_ptr<ZPUpdateView> update_;
    // Stays true once a quit was seen by the fixture's own pumpUntil.
    bool quitPosted_ = false;
};

TEST_F(ZPUpdateTest, NoNewerVersionShowsTheLatestPageOnlyToAUserWhoAsked) {
    serve("upd-none", "");  // the stub's own answer, "{}"
    update_->checkUpdate(true);
    // The window exists and is on its checking page as soon as checkUpdate returns, before any
    // message is pumped; a silent check merely keeps it hidden.
    ASSERT_NE(nullptr, window());
    EXPECT_EQ(ZPUpdateFrame::PageChecking, window()->currentPage());
    ASSERT_TRUE(pumpUntil([&] { return onPage(ZPUpdateFrame::PageLatest); }, 20000));
    EXPECT_FALSE(visible()) << "a silent check shows nothing";

    ZPUpdateFrame* hidden = window();
    update_->checkUpdate(false);
    EXPECT_EQ(hidden, window()) << "the user's check reuses the hidden window";
    EXPECT_TRUE(visible());
    ASSERT_TRUE(pumpUntil([&] { return onPage(ZPUpdateFrame::PageLatest); }, 20000));
    const std::vector<test::WebStub::Received> asked = test::WebStub::receivedBy("upd-none/checkKTHelperVersion");
    // The two requests differ in bytime: 1 for the silent check, 0 for the one the user asked for.
    ASSERT_EQ(2u, asked.size());
    EXPECT_EQ(0u, asked[0].pathAndQuery.find("/upd-none/checkKTHelperVersion?pid=zphelper&openID="));
    EXPECT_NE(std::string::npos, asked[0].pathAndQuery.find("&bytime=1"));
    EXPECT_NE(std::string::npos, asked[1].pathAndQuery.find("&bytime=0"));

    click(L"closebtn");
    ASSERT_TRUE(pumpUntil([&] { return window() == nullptr; }, 3000));
    EXPECT_FALSE(update_->updateReady());
}

TEST_F(ZPUpdateTest, AnUnreachableServerOrAnUnreadableReplyMeansNoNewerVersion) {
    ASSERT_TRUE(test::signing::writeSettings(test::binDir(), L"http://127.0.0.1:9"));
    update_->checkUpdate(false);
    ASSERT_TRUE(pumpUntil([&] { return onPage(ZPUpdateFrame::PageLatest); }, 30000));
    EXPECT_TRUE(visible());

    serve("upd-numbered", "{\"version\":1014,\"url\":\"http://127.0.0.1:9/u.exe\"}");
    update_->checkUpdate(false);
    // The window still showed the latest page from the check before. It has to go back to the
    // checking page at once, or the wait below would be satisfied by the old result.
    EXPECT_EQ(ZPUpdateFrame::PageChecking, window()->currentPage());
    ASSERT_TRUE(pumpUntil([&] { return onPage(ZPUpdateFrame::PageLatest); }, 20000));

    // Nested three million deep: a parse error, and the program goes on.
    serve("upd-deep", std::string(3000000, '['));
    update_->checkUpdate(false);
    EXPECT_EQ(ZPUpdateFrame::PageChecking, window()->currentPage());
    ASSERT_TRUE(pumpUntil([&] { return onPage(ZPUpdateFrame::PageLatest); }, 20000));
    // A failed connection ends on the same page, so the count proves that the deep reply was
    // really asked for.
    EXPECT_EQ(1u, test::WebStub::receivedBy("upd-deep/checkKTHelperVersion").size());
}

TEST_F(ZPUpdateTest, ANewerVersionShowsItselfEvenAfterASilentCheckAndAUserCheckReusesTheWindow) {
    ASSERT_NO_FATAL_FAILURE(serveNewer("upd-newer", Variant::Signed));
    update_->checkUpdate(true);
    ASSERT_TRUE(pumpUntil([&] { return onPage(ZPUpdateFrame::PageNewVersion); }, 20000));
    // The check was silent, so it is the newer version alone that brings the window up.
    EXPECT_TRUE(visible());
    EXPECT_EQ(L"检测到新版本 1.0.14", text(L"newVersionLabel"));

    ZPUpdateFrame* first = window();
    update_->checkUpdate(false);
    EXPECT_EQ(first, window());
    ASSERT_TRUE(pumpUntil([&] { return onPage(ZPUpdateFrame::PageNewVersion); }, 20000));

    click(L"cancelBtn");
    ASSERT_TRUE(pumpUntil([&] { return window() == nullptr; }, 3000));
    EXPECT_FALSE(update_->updateReady());
    EXPECT_FALSE(fileExists(ZPUpdateImpl::updaterPath()));
    EXPECT_FALSE(quitPosted_);
}

TEST_F(ZPUpdateTest, AnAcceptedUpdateDownloadsTheSignedUpdaterAndThenEndsTheProgram) {
    ASSERT_NO_FATAL_FAILURE(serveNewer("upd-accept", Variant::Signed));
    update_->checkUpdate(false);
    ASSERT_TRUE(pumpUntil([&] { return onPage(ZPUpdateFrame::PageNewVersion); }, 20000));
    // Kept because window() turns null once the download completes, while the frame itself lives
    // on until its window is destroyed.
    ZPUpdateFrame* frame = window();
    click(L"updateSureBtn");
    EXPECT_EQ(ZPUpdateFrame::PageDownloading, frame->currentPage());

    // The quit message marks the end of a successful download; the checks below rely on everything
    // else being done by then.
    ASSERT_TRUE(pumpUntil([&] { return quitPosted_; }, 30000));
    EXPECT_TRUE(update_->updateReady());
    EXPECT_EQ(nullptr, window()) << "a finished window is forgotten";
    EXPECT_EQ(100, frame->progress());
    // Compared byte for byte with the published program, so a short or altered file would fail
    // even though the update is ready.
    EXPECT_EQ(test::readFile(test::signing::program(L"zpfake_updater", Variant::Signed)),
              test::readFile(ZPUpdateImpl::updaterPath()));
    DestroyWindow(frame->GetHWND());
    EXPECT_TRUE(update_->updateReady()) << "closing the finished window keeps the update";
}

TEST_F(ZPUpdateTest, ADownloadCutInTheMiddleLeavesTheWindowOnItsProgressAndNothingReady) {
    ASSERT_NO_FATAL_FAILURE(serveNewer("upd-cut", Variant::Signed, "?cut=300000"));
    ASSERT_NO_FATAL_FAILURE(acceptUntilTheDownloadFails());
    EXPECT_EQ(3u, test::WebStub::rangesOf("upd-cut/updater.exe").size()) << "three attempts";
}

// A refused updater is deleted, nothing is ready and the window says so; the
// user may fetch it again or close the window.
TEST_F(ZPUpdateTest, AnUpdaterThatFailsItsSignatureCheckIsRefusedInTheWindow) {
    for (Variant variant : {Variant::Unsigned, Variant::Tampered, Variant::WrongSigner}) {
        SCOPED_TRACE(test::signing::variantName(variant));
        // Each variant gets its own folder, so the request counts below start from zero in each
        // round.
        const std::string folder = "upd-" + utility::ustring::toString(test::signing::variantName(variant));
        ASSERT_NO_FATAL_FAILURE(serveNewer(folder, variant));
        update_->checkUpdate(false);
        ASSERT_TRUE(pumpUntil([&] { return onPage(ZPUpdateFrame::PageNewVersion); }, 20000));
        click(L"updateSureBtn");
        ASSERT_TRUE(pumpUntil([&] { return onPage(ZPUpdateFrame::PageRefused); }, 30000))
            << "the window stays on page " << (window() ? window()->currentPage() : -1);
        EXPECT_TRUE(visible());
        EXPECT_EQ(L"下载的更新包未通过校验", text(L"refusedLabel"));
        EXPECT_FALSE(update_->updateReady());
        EXPECT_FALSE(quitPosted_);
        EXPECT_FALSE(fileExists(ZPUpdateImpl::updaterPath()));
        // A failed signature check is final for that download, unlike a broken transfer, which is
        // tried three times.
        EXPECT_EQ(1u, test::WebStub::rangesOf(folder + "/updater.exe").size()) << "fetched once";

        // The drawing and the retry are examined for one variant only; the others stop at the
        // refusal itself.
        if (variant == Variant::Unsigned) {
            int w = 0, h = 0;
            const HWND hWnd = window()->GetHWND();
            const std::vector<DWORD> pixels = uitest::capture(hWnd, w, h);
            // More than four colours in the page area means that something was drawn there and not
            // just a background.
            EXPECT_GT(uitest::coloursIn(pixels, w, window()->GetPaintManager().FindControl(L"maintab")->GetPos()), 4u);
            EXPECT_TRUE(uitest::savePng(hWnd, uitest::screenshotDir() + L"update_refused.png"));
            windowkit::CPaintManagerUI& pm = window()->GetPaintManager();
            auto* label = static_cast<windowkit::CLabelUI*>(pm.FindControl(L"refusedLabel"));
            EXPECT_TRUE(uitest::fontHasGlyphs(pm.GetFont(label->GetFont()), label->GetText()));
            // Fetched again on request, and refused again.
            ASSERT_TRUE(pumpUntil([&] { return downloadEnded(); }, 5000));
            click(L"retryBtn");
            EXPECT_EQ(ZPUpdateFrame::PageDownloading, window()->currentPage());
            ASSERT_TRUE(pumpUntil([&] { return onPage(ZPUpdateFrame::PageRefused); }, 30000));
            // One request from the first download and one from the retry.
            EXPECT_EQ(2u, test::WebStub::rangesOf(folder + "/updater.exe").size());
        }
        click(L"closebtn");
        ASSERT_TRUE(pumpUntil([&] { return window() == nullptr; }, 3000));
        EXPECT_FALSE(update_->updateReady());
    }
    update_->startUpdater();  // nothing is ready: nothing starts
    EXPECT_FALSE(fileExists(downloadedprogram::folder() + L"program_ran.txt"));
}

TEST_F(ZPUpdateTest, ClosingTheWindowDuringTheDownloadLeavesNothingReady) {
    ASSERT_NO_FATAL_FAILURE(serveNewer("upd-close", Variant::Signed, "?delay=100"));
    update_->checkUpdate(false);
    ASSERT_TRUE(pumpUntil([&] { return onPage(ZPUpdateFrame::PageNewVersion); }, 20000));
    ZPUpdateFrame* frame = window();
    click(L"updateSureBtn");
    // Progress every 100 ms moves the bar at most once a second.
    ASSERT_TRUE(pumpUntil([&] { return frame->progress() > 0; }, 20000));
    // The bar has just moved, so 600 ms later it must stand still although more data has arrived;
    // within the next 3 s it must move again. The pause has to stay below the one-second limit, or
    // a correct window would fail here.
    const int first = frame->progress();
    test::pumpFor(600);
    EXPECT_EQ(first, frame->progress());
    ASSERT_TRUE(pumpUntil([&] { return frame->progress() > first; }, 3000));

    click(L"closebtn");
    ASSERT_TRUE(pumpUntil([&] { return window() == nullptr; }, 5000));
    EXPECT_FALSE(update_->updateReady());
    EXPECT_FALSE(quitPosted_);
    EXPECT_FALSE(fileExists(ZPUpdateImpl::updaterPath()));
    EXPECT_FALSE(fileExists(ZPUpdateImpl::updaterPath() + L".download"));
}

// Screenshots of the four pages; each page must show its Chinese text.
TEST_F(ZPUpdateTest, TheFourPagesRender) {
    // The download of the last page is slow enough never to move the bar.
    ASSERT_NO_FATAL_FAILURE(serveNewer("upd-shots", Variant::Signed, "?delay=500"));
    // Set by the frame's callback, whatever result it reports. The callback holds a reference to
    // it, so the window must be destroyed before this function returns.
    bool finished = false;
    // The frame is created directly, without a view or a version check, so each page can be put up
    // by hand.
    ZPUpdateFrame* frame =
        ZPUpdateFrame::create(nullptr, ZPUpdateImpl::updaterPath(), [&](bool) { finished = true; });
    ASSERT_NE(nullptr, frame);
    frame->CenterWindow();
    frame->ShowWindow(true, true);
    const HWND hWnd = frame->GetHWND();
    windowkit::CPaintManagerUI& pm = frame->GetPaintManager();

    const std::wstring url = test::WebStub::url(L"/upd-shots/updater.exe?delay=500");
    // Runs through page numbers 0 to 3 in order. startDownload() takes no address, so the page
    // that hands over the url has to come before the downloading page, which the last branch
    // stands for.
    for (int page = 0; page < 4; ++page) {
        if (page == ZPUpdateFrame::PageChecking) {
            frame->showChecking();
        } else if (page == ZPUpdateFrame::PageLatest) {
            frame->showLatest();
        } else if (page == ZPUpdateFrame::PageNewVersion) {
            frame->showNewVersion(L"1.0.14", url);
        } else {
            frame->startDownload();
            // Plays a progress report of 45 out of 100, which the pumping below delivers; the
            // final check expects the bar at 45.
            PostMessageW(hWnd, ZPUpdateFrame::kProgressMessage, 45, 100);
        }
        test::pumpFor(300);
        ASSERT_EQ(page, frame->currentPage());
        int w = 0, h = 0;
        const std::vector<DWORD> pixels = uitest::capture(hWnd, w, h);
        // Makes sure that a window of real size was captured before its pixels are judged.
        ASSERT_GT(w, 400);
        auto* tab = pm.FindControl(L"maintab");
        EXPECT_GT(uitest::coloursIn(pixels, w, tab->GetPos()), 4u) << "page " << page << " blank";
        EXPECT_TRUE(uitest::savePng(hWnd, uitest::screenshotDir() + L"update_page" + std::to_wstring(page) + L".png"));
    }
    EXPECT_EQ(45, frame->progress());
    auto* title = static_cast<windowkit::CLabelUI*>(pm.FindControl(L"titlelabel"));
    EXPECT_EQ(L"更新提示", title->GetText());
    EXPECT_TRUE(uitest::fontHasGlyphs(pm.GetFont(title->GetFont()), title->GetText()));
    auto* label = static_cast<windowkit::CLabelUI*>(pm.FindControl(L"newVersionLabel"));
    EXPECT_TRUE(uitest::fontHasGlyphs(pm.GetFont(label->GetFont()), label->GetText()));

    // Closing the window while its download is still running must also call the callback.
    DestroyWindow(hWnd);
    EXPECT_TRUE(finished);
}

}  // namespace
