/*
 * Checks that WindowIPC carries numeric messages from another process to a handler. The test
 * process creates the channel under a name, a child posts to that name, and the test then pumps
 * until the handler has been called. Names contain the process id, so test runs side by side do
 * not meet.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/TestSupport.h"
#include "utility/system/IWindowIPCHandle.h"
#include "utility/system/WindowIPC.h"
#include "utility/system/process.h"

namespace {

struct Received {
    unsigned msg;
    unsigned wParam;
    long lParam;
    // The thread the handler ran on, compared along with the values to show that delivery happens
    // on the creating thread.
    DWORD thread;
    bool operator==(const Received& o) const {
        return msg == o.msg && wParam == o.wParam && lParam == o.lParam && thread == o.thread;
    }
};

class Recorder : public utility::IWindowIPCHandle {
public:
    int onHandleWindowIPC(unsigned msg, unsigned wParam, long lParam) override {
        received.push_back({msg, wParam, lParam, GetCurrentThreadId()});
        return 0;
    }
    std::vector<Received> received;
};

// Has a child process post "message,wParam,lParam" to the named channel. Returns the child's exit
// code, where the tests expect 0 after posting and 1 when there is no such channel, or -2 if the
// child did not run to its end in time.
int post(const std::wstring& name, const std::wstring& message) {
    int exitCode = -1;
    std::wstring child = test::binDir() + L"zptest_child.exe";
    if (!utility::process::execute(child, L"post:" + name + L"," + message, false, 30000, exitCode))
        return -2;
    return exitCode;
}

TEST(WindowIPC, DeliversMessagesFromAnotherProcessOnTheCreatingThread) {
    std::wstring name = L"zptest-ipc-" + std::to_wstring(GetCurrentProcessId());
    Recorder recorder;
    utility::WindowIPC ipc;
    EXPECT_FALSE(ipc.allowMessage(1115)) << "no window yet";
    ASSERT_TRUE(ipc.create(name, &recorder));
    EXPECT_TRUE(ipc.allowMessage(1115));

    ASSERT_EQ(0, post(name, L"1115,7,-3"));
    // This number was never passed to allowMessage and must arrive all the same.
    ASSERT_EQ(0, post(name, L"1200,0,0"));
    ASSERT_TRUE(test::pumpUntil([&] { return recorder.received.size() == 2; }, 10000));
    DWORD me = GetCurrentThreadId();
    // Order counts, and the -3 has to come through with its sign.
    std::vector<Received> expected = {{1115, 7, -3, me}, {1200, 0, 0, me}};
    EXPECT_TRUE(expected == recorder.received);
}

TEST(WindowIPC, OpenFindsNoChannelThatWasNotCreated) {
    std::wstring name = L"zptest-ipc-none-" + std::to_wstring(GetCurrentProcessId());
    utility::WindowIPC sender;
    EXPECT_FALSE(sender.open(name));
    EXPECT_EQ(1, post(name, L"1115,0,0"));

    {
        // Declared before the channel and so destroyed after it: the handler outlives the object
        // that holds a pointer to it.
        Recorder recorder;
        utility::WindowIPC ipc;
        ASSERT_TRUE(ipc.create(name, &recorder));
    }
    EXPECT_EQ(1, post(name, L"1115,0,0")) << "the channel ends with its owner";
}

}  // namespace
