/*
 * Ends the programs running from the install folder, then deletes the folder, telling the notify
 * target about progress. The order matters, because Windows does not delete the file of a running
 * program. The setters must be called before start, since run reads those members without a lock,
 * possibly on the worker thread.
 */
#include "uninstaller/FileCleaner.h"

#include <windows.h>

#include <atomic>

#include "uninstaller/IUninstall.h"
#include "uninstaller/ProcessList.h"
#include "uninstaller/UninstallLog.h"
#include "utility/system/ufile.h"
#include "utility/thread/Runable.h"

namespace {

// Numbers the progress notifications of the whole run.
std::atomic<int> progressCounter{0};

std::wstring withoutTrailingSeparator(std::wstring path) {
    while (!path.empty() && path.back() == L'\\')
        path.pop_back();
    return path;
}

}  // namespace

FileCleaner::~FileCleaner() {
    // The worker runs a method of this object, so it is stopped before the members are destroyed.
    thread_.stop(2000);
}

void FileCleaner::start(bool async) {
    if (async)
        thread_.start(new MemberFuncRunable<FileCleaner>(this, &FileCleaner::run));
    else
        run();
}

void FileCleaner::run() {
    // Nothing of this process keeps the install folder busy.
    SetCurrentDirectoryW(withoutTrailingSeparator(utility::ufile::applicationDir()).c_str());
    if (notify_)
        notify_->onProgress(installDir_ + L"zpmkuninst.exe", ++progressCounter, kProgressTotal);
    endProgramsInFolder(installDir_);
    uninstlog::log(L"uninst begin delete files, directory is %s", installDir_.c_str());
    if (installDir_.empty()) {
        uninstlog::log(L"clean bug install path is empty!!!");
        return;
    }
    if (notify_)
        notify_->onProgress(installDir_, ++progressCounter, kProgressTotal);
    const std::wstring folder = withoutTrailingSeparator(installDir_);
    // Success is judged afterwards by whether the folder still exists.
    utility::ufile::removeDir(folder);
    // A file still in use keeps the folder; say so only when it stayed.
    if (utility::ufile::pathFileExist(folder) && !RemoveDirectoryW(folder.c_str()))
        uninstlog::log(L"remove install dir [%s] failed! last error = %d.", folder.c_str(),
                       static_cast<int>(GetLastError()));
    if (notify_)
        notify_->onFilesDeleted();
}
