#pragma once

#include <windows.h>

#include <string>

#include "utility/http/CHttpDownloader.h"
#include "utility/thread/Task.h"

class ZPUpdateFrame;

// The self-update: asks the API server whether a newer version exists, shows
// the answer in the update window (which downloads the updater when the user
// agrees) and starts the updater as the assistant ends. One object for the
// whole run; main thread only, the check itself runs on its worker.
class ZPUpdateImpl {
public:
    ZPUpdateImpl() = default;
    ~ZPUpdateImpl();
    ZPUpdateImpl(const ZPUpdateImpl&) = delete;
    ZPUpdateImpl& operator=(const ZPUpdateImpl&) = delete;

    static ZPUpdateImpl& instance();

    // Starts a check. The silent one at start-up keeps the window hidden
    // unless a newer version exists; a visible one shows it at once.
    void checkUpdate(bool silent);
    // True once the updater is on disk complete and has passed its check.
    bool updateReady() const { return updateReady_; }

    // At exit: ends the check and its deliveries and closes the window.
    void stop();
    // At exit, after stop: starts the updater when an update is ready.
    void startUpdater();

    // The updater's file: "澄枫助手更新.exe" in downloadedprogram::folder().
    static std::wstring updaterPath();
    // Reads the version check's reply: true, with both texts, when it is a
    // JSON object whose "version" and "url" are strings.
    static bool parseReply(const std::string& body, std::wstring& version, std::wstring& url);

    // The update window while one exists.
    ZPUpdateFrame* window() const { return frame_; }

private:
    void threadProcCheck(bool silent);
    void onChecked(bool newer, const std::wstring& version, const std::wstring& url);
    void updateFinished(bool done);

    utility::CHttpDownloader downloader_;
    utility::Task task_;
    ZPUpdateFrame* frame_ = nullptr;  // deletes itself when closed
    bool updateReady_ = false;
};
