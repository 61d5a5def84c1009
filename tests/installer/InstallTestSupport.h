#pragma once

#include "tests/support/TestSupport.h"

#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

// What the installer tests share: the traces an installation leaves in the
// prefix and small checks on files and the registry.
namespace installtest {

// The registry keys, shortcuts and channel file an installation writes.
// clear removes them all, so each test starts from a fresh prefix's state.
class ProductTraces {
public:
    void clear();
};

bool exists(const std::wstring& path);
// A string value ("" when missing); with size, its stored byte count.
std::wstring readString(HKEY root, const std::wstring& key, const wchar_t* name, DWORD* size = nullptr);
// The user's folder of the shell (CSIDL_DESKTOPDIRECTORY, ...), no separator.
std::wstring shellFolder(int csidl);
// "%APPDATA%\Morlex\assistant\channel.ini".
std::wstring channelFile();
// Puts a program named zpmarket.exe into folder that writes its command line
// to the returned file when started.
std::wstring placeRecordingAssistant(const std::wstring& folder);

// The names of the files (not folders) in folder (ending with a separator).
std::vector<std::wstring> fileNames(const std::wstring& folder);
// The payload's files as the build staged them ("<build>\payload\files\").
std::wstring payloadDir();
std::vector<std::wstring> payloadNames();
// The sum of the payload files' sizes, as unpacked.
ULONGLONG payloadBytes();

// Registers folder as the install folder of an earlier installation.
void registerFolder(const std::wstring& folder);

// A child that is ended when the test leaves it behind: a leftover Wine
// process would hold ctest's output pipe.
struct OwnedChild : test::Child {
    ~OwnedChild() {
        if (process && wait(0) == -1)
            TerminateProcess(process, 1);
    }
};

// Waits for a top-level window of the class in the process; null when none
// appears.
HWND waitForWindow(DWORD processId, const wchar_t* className, DWORD ms);
// Clicks the message box's close button, as the user does.
void clickClose(HWND box);

}  // namespace installtest
