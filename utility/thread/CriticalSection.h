/*
 * Wraps a Windows critical section and adds a guard that leaves it on every way out of a scope.
 */
#pragma once

#include <windows.h>

namespace utility {

class CriticalSection {
public:
    CriticalSection();
    ~CriticalSection();
    // Windows forbids copying or moving an initialized CRITICAL_SECTION.
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    // The owning thread may enter again; each enter needs its own leave.
    void enter() { EnterCriticalSection(&cs_); }
    void leave() { LeaveCriticalSection(&cs_); }

private:
    CRITICAL_SECTION cs_;
};

// Holds a critical section for the lifetime of the scope.
class ScopedLock {
public:
    explicit ScopedLock(CriticalSection& cs) : cs_(cs) { cs_.enter(); }
    ~ScopedLock() { cs_.leave(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    CriticalSection& cs_;
};

}  // namespace utility
