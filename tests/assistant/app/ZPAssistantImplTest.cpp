#include <gtest/gtest.h>

#include <windows.h>

#include "assistant/app/ZPAssistantImpl.h"
#include "utility/system/usystem.h"

namespace {

TEST(ZPAssistantImpl, OnlyTheFirstInstanceKeepsItsGameListSave) {
    ZPAssistantImpl* first = ZPAssistantImpl::instance();
    EXPECT_FALSE(first->popupExistPwnd());
    EXPECT_TRUE(first->savesGameListAtExit());

    // The first instance's mutex is held by the same process here, which a
    // second instance sees just as it sees another process's.
    HANDLE held = utility::usystem::createMutex(ZPAssistantImpl::kIPCName, false, false);
    ZPAssistantImpl::destroy();
    ZPAssistantImpl* duplicate = ZPAssistantImpl::instance();
    EXPECT_TRUE(duplicate->popupExistPwnd());
    EXPECT_FALSE(duplicate->savesGameListAtExit());
    ZPAssistantImpl::destroy();
    CloseHandle(held);
}

}  // namespace
