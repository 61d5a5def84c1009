#pragma once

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

// The built installer's payload folder (with a backslash) and the names of
// the files in it: what an installation writes into the install folder.
std::wstring payloadDir();
std::vector<std::wstring> payloadNames();

// A child that is ended when the test leaves it behind: a leftover Wine
// process would hold ctest's output pipe.
struct OwnedChild : test::Child {
    ~OwnedChild() {
        if (process && wait(0) == -1)
            TerminateProcess(process, 1);
    }
};

}  // namespace installtest
