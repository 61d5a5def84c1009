#include "assistant/services/ZPUpdateImpl.h"

#include "utility/log/logger.h"

ZPUpdateImpl& ZPUpdateImpl::instance() {
    static ZPUpdateImpl update;
    return update;
}

void ZPUpdateImpl::checkUpdate(bool silent) {
    utility::logger::doLog(utility::logger::kPerf, L"checkUpdate, silent = %d", silent ? 1 : 0);
}

bool ZPUpdateImpl::updateReady() const {
    return false;
}
