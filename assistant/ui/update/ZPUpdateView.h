#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "assistant/services/ZPUpdateImpl.h"

class ZPUpdateFrame;

// The self-update as the user sees it: runs the check and shows its answer
// in the update window, which downloads the updater when the user agrees.
// One object for the whole run; main thread only.
class ZPUpdateView : public IUpdateOwner {
public:
    // ownerWindow names the window that owns the update window, asked when
    // that is made; empty, or null from it, makes an unowned window.
    explicit ZPUpdateView(std::function<HWND()> ownerWindow);
    ~ZPUpdateView();
    ZPUpdateView(const ZPUpdateView&) = delete;
    ZPUpdateView& operator=(const ZPUpdateView&) = delete;

    // Starts a check. The silent one at start-up keeps the window hidden
    // unless a newer version exists; a visible one shows it at once.
    void checkUpdate(bool silent) { update_.checkUpdate(silent); }
    // True once the updater is on disk complete and has passed its check.
    bool updateReady() const { return update_.updateReady(); }

    // At exit: ends the check and its deliveries and closes the window.
    void stop();
    // At exit, after stop: starts the updater when an update is ready.
    void startUpdater() { update_.startUpdater(); }

    // The update window while one exists.
    ZPUpdateFrame* window() const { return frame_; }

    bool beginCheck(bool silent) override;
    void checked(bool newer, const std::wstring& version, const std::wstring& url) override;

private:
    std::function<HWND()> ownerWindow_;
    ZPUpdateFrame* frame_ = nullptr;  // deletes itself when closed
    ZPUpdateImpl update_{*this};
};
