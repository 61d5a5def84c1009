#pragma once

#include <windows.h>

#include <string>

#include "utility/http/CHttpDownloader.h"
#include "utility/thread/Task.h"

// What the update check reports to: whoever shows the check and its answer.
// Main thread only.
class IUpdateOwner {
public:
    // A check is to start. False stops it: there is nowhere to show its
    // answer, or a download of the updater is under way.
    virtual bool beginCheck(bool silent) = 0;
    // The check's answer: a newer version with the updater's address, or
    // none (also when the server could not be asked or its reply not read).
    virtual void checked(bool newer, const std::wstring& version, const std::wstring& url) = 0;

protected:
    ~IUpdateOwner() = default;
};

// The self-update without its window: asks the API server whether a newer
// version exists, keeps whether the updater is ready and starts it as the
// assistant ends. The check itself runs on its worker.
class ZPUpdateImpl {
public:
    explicit ZPUpdateImpl(IUpdateOwner& owner) : owner_(owner) {}
    ~ZPUpdateImpl();
    ZPUpdateImpl(const ZPUpdateImpl&) = delete;
    ZPUpdateImpl& operator=(const ZPUpdateImpl&) = delete;

    // Starts a check; silent is the one at start-up, which the user did not
    // ask for.
    void checkUpdate(bool silent);
    // What showed the update is gone: done when the updater is on disk
    // complete and has passed its check. A check still running has nowhere
    // left to report.
    void updateFinished(bool done);
    // True once an updater was reported done.
    bool updateReady() const { return updateReady_; }

    // At exit: ends the check and its deliveries.
    void stop();
    // At exit, after stop: starts the updater when an update is ready.
    void startUpdater();

    // The updater's file: "澄枫助手更新.exe" in downloadedprogram::folder().
    static std::wstring updaterPath();
    // Reads the version check's reply: true, with both texts, when it is a
    // JSON object whose "version" and "url" are strings.
    static bool parseReply(const std::string& body, std::wstring& version, std::wstring& url);

private:
    void threadProcCheck(bool silent);

    IUpdateOwner& owner_;
    utility::CHttpDownloader downloader_;
    utility::Task task_;
    bool updateReady_ = false;
};
