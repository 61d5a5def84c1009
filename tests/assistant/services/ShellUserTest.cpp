/*
 * Starts a child program with the token of the shell window's user and checks the refusals. Tests
 * that need a shell register their own window first; the first test needs the desktop to have
 * none, so that window must be gone when a test ends.
 */
#include <gtest/gtest.h>

#include "assistant/services/ShellUser.h"
#include "tests/support/TestSupport.h"

namespace {

std::wstring childExe() {
    return L"\"" + test::binDir() + L"zptest_child.exe\"";
}

// The test desktop has no shell of its own: this process plays it.
class ShellWindow {
public:
    ShellWindow() {
        hwnd_ = CreateWindowExW(0, L"STATIC", L"shell", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
        typedef BOOL(WINAPI * SetShellWindowFn)(HWND);
        // SetShellWindow is exported by user32 but not declared in the SDK headers, so it is
        // looked up by name.
        auto setShellWindow = reinterpret_cast<SetShellWindowFn>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetShellWindow")));
        set_ = setShellWindow && setShellWindow(hwnd_);
    }
    ~ShellWindow() { DestroyWindow(hwnd_); }
    bool set() const { return set_; }

private:
    HWND hwnd_ = nullptr;
    bool set_ = false;
};

TEST(ShellUser, WithoutAShellNothingStarts) {
    ASSERT_EQ(nullptr, GetShellWindow());
    EXPECT_EQ(nullptr, shelluser::getShellUserToken());
    EXPECT_EQ(-1, shelluser::runAsShellUser(childExe(), L"x"));
}

TEST(ShellUser, StartsAProgramWithTheShellsToken) {
    ShellWindow shell;
    ASSERT_TRUE(shell.set());
    HANDLE token = shelluser::getShellUserToken();
    ASSERT_NE(nullptr, token);
    CloseHandle(token);

    std::wstring dir = test::makeTempDir(L"shelluser");
    std::wstring marker = dir + L"\\started.txt";
    // 0 means started, not finished, so the marker file is waited for.
    ASSERT_EQ(0, shelluser::runAsShellUser(childExe(), L"\"touch:" + marker + L"\""));
    EXPECT_TRUE(test::pumpUntil([&] { return GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES; },
                                10000));
    test::removeTree(dir);
}

TEST(ShellUser, RefusesACommandLineItWouldHaveToCut) {
    // A missing shell also gives -1, so one is set up to let the length decide.
    ShellWindow shell;
    EXPECT_EQ(-1, shelluser::runAsShellUser(childExe(), std::wstring(300, L'a')));
}

}  // namespace
