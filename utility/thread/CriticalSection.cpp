/*
 * Ties the setup and deletion of the Windows critical section to the object's lifetime.
 */
#include "utility/thread/CriticalSection.h"

namespace utility {

CriticalSection::CriticalSection() {
    InitializeCriticalSection(&cs_);
}

CriticalSection::~CriticalSection() {
    DeleteCriticalSection(&cs_);
}

}  // namespace utility
