#pragma once

#include <string>

#include "utility/thread/ThreadBase.h"

class IUninstallNotify;

// Looks on a worker thread for a running assistant ("zpmarket.exe" from any
// folder) and reports the answer to the notify target.
class RunningCheck {
public:
    explicit RunningCheck(IUninstallNotify* notify) : notify_(notify) {}
    ~RunningCheck();
    RunningCheck(const RunningCheck&) = delete;
    RunningCheck& operator=(const RunningCheck&) = delete;

    void setNotify(IUninstallNotify* notify) { notify_ = notify; }
    // A check still running is waited for (bounded) before the next starts.
    void start(const std::wstring& installDir);

private:
    void run();

    std::wstring installDir_;
    IUninstallNotify* notify_;
    utility::ThreadBase thread_;
};
