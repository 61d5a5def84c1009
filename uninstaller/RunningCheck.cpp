/*
 * Scans the process list on a worker thread and makes one of two calls on the notify target, from
 * that same thread.
 */
#include "uninstaller/RunningCheck.h"

#include "uninstaller/IUninstall.h"
#include "uninstaller/ProcessList.h"
#include "uninstaller/UninstallLog.h"
#include "utility/thread/Runable.h"

RunningCheck::~RunningCheck() {
    thread_.stop(2000);
}

void RunningCheck::start(const std::wstring& installDir) {
    // Comes before installDir_ changes, so that an earlier check gets up to two seconds to finish
    // first.
    thread_.stop(2000);
    installDir_ = installDir;
    thread_.start(new MemberFuncRunable<RunningCheck>(this, &RunningCheck::run));
}

namespace {

// The exact executable name, letter case included, from any folder.
bool isMainRunning() {
    bool found = false;
    forEachProcess([&found](DWORD id, const std::wstring& exeName) {
        if (exeName != L"zpmarket.exe")
            return true;
        uninstlog::log(L"uninst is main frame running ? exe = %s", processImagePath(id).c_str());
        found = true;
        // One match settles the answer, so the walk stops here.
        return false;
    });
    return found;
}

}  // namespace

void RunningCheck::run() {
    // Without a target there is nobody to tell, so the scan is skipped.
    if (!notify_)
        return;
    if (isMainRunning())
        notify_->onMainRunning();
    else
        notify_->onCheckPassed();
}
