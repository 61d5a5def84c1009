#include "utility/thread/ThreadBase.h"

#include <process.h>

#include "utility/system/usystem.h"
#include "utility/thread/Runable.h"

namespace utility {

namespace {
typedef HRESULT(WINAPI* SetThreadDescriptionFn)(HANDLE, PCWSTR);

// Windows 10 names threads for debuggers; older systems have no such call.
void describeCurrentThread(const std::wstring& name) {
    static const auto setDescription = usystem::procAddress<SetThreadDescriptionFn>(
        GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription");
    if (setDescription && !name.empty())
        setDescription(GetCurrentThread(), name.c_str());
}

// A body that has returned is only a few instructions away from its end; it is
// waited for rather than terminated, but never without limit.
const DWORD kFinishingThreadWaitMs = 5000;

// What the thread's end may still use below the frame that ran the body.
const ULONG_PTR kEndingStackBytes = 64 * 1024;

// Wine touches the top megabyte of every thread's stack at its start and
// keeps an ended thread's stack until another thread ends. The body has
// returned: the stack below the caller's frame holds nothing of value, so the
// pages committed there go back to the system (they stay committed, and read
// as zeros if the thread's end reaches that deep).
void releaseStackBelow(const void* frame) {
    MEMORY_BASIC_INFORMATION region;
    if (!VirtualQuery(frame, &region, sizeof(region)))
        return;
    char* const high = reinterpret_cast<char*>(
        (reinterpret_cast<ULONG_PTR>(frame) - kEndingStackBytes) & ~ULONG_PTR(0xFFF));
    char* at = static_cast<char*>(region.AllocationBase);
    while (at < high && VirtualQuery(at, &region, sizeof(region))) {
        char* end = static_cast<char*>(region.BaseAddress) + region.RegionSize;
        if (region.State == MEM_COMMIT && region.Protect == PAGE_READWRITE)
            VirtualAlloc(at, (end < high ? end : high) - at, MEM_RESET, PAGE_READWRITE);
        at = end;
    }
}
}

ThreadBase::~ThreadBase() {
    if (thread_) {
        shutdown();
        stop(1000);
    }
}

bool ThreadBase::start(Runable* work, const wchar_t* name) {
    if (thread_)
        return false;

    name_ = name ? name : L"";
    shutdown_ = false;
    wakeEvent_.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    runable_ = work;
    running_ = true;
    uintptr_t h = _beginthreadex(nullptr, 0, &ThreadBase::threadProc, this, 0, nullptr);
    if (h == 0) {
        running_ = false;
        return false;
    }
    thread_.reset(reinterpret_cast<HANDLE>(h));
    return true;
}

void ThreadBase::stop(DWORD ms) {
    if (thread_) {
        if (WaitForSingleObject(thread_.get(), ms) == WAIT_TIMEOUT) {
            if (running_)
                TerminateThread(thread_.get(), static_cast<DWORD>(-1));
            else
                WaitForSingleObject(thread_.get(), kFinishingThreadWaitMs);
        }
        thread_.reset();
        running_ = false;
    }
    if (runable_) {
        runable_->release();
        runable_ = nullptr;
    }
    wakeEvent_.reset();
}

void ThreadBase::shutdown() {
    shutdown_ = true;
    wake();
}

bool ThreadBase::waitFor(DWORD ms) {
    return WaitForSingleObject(wakeEvent_.get(), ms) == WAIT_OBJECT_0;
}

void ThreadBase::wake() {
    if (wakeEvent_)
        SetEvent(wakeEvent_.get());
}

void ThreadBase::run() {
    if (runable_)
        runable_->run();
}

unsigned __stdcall ThreadBase::threadProc(void* param) {
    ThreadBase* self = static_cast<ThreadBase*>(param);
    describeCurrentThread(self->name_);
    self->run();
    self->running_ = false;
    releaseStackBelow(__builtin_frame_address(0));
    return 0;
}

}  // namespace utility
