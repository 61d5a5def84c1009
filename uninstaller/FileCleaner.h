#pragma once

#include <string>

#include "utility/thread/ThreadBase.h"

class IUninstallNotify;

// Ends the programs that run from the install folder and deletes the folder
// with everything in it; a link inside goes, its target stays. Reports two
// progress steps and the end to the notify target when there is one.
class FileCleaner {
public:
    static const int kProgressTotal = 200;

    explicit FileCleaner(IUninstallNotify* notify) : notify_(notify) {}
    ~FileCleaner();
    FileCleaner(const FileCleaner&) = delete;
    FileCleaner& operator=(const FileCleaner&) = delete;

    void setNotify(IUninstallNotify* notify) { notify_ = notify; }
    void setInstallDir(const std::wstring& dir) { installDir_ = dir; }
    // On a worker thread when async, otherwise on the calling thread.
    void start(bool async);

private:
    void run();

    std::wstring installDir_;  // with a trailing backslash
    IUninstallNotify* notify_;
    utility::ThreadBase thread_;
};
