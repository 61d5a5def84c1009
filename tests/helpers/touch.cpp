// Creates the file named by its argument, holding "started"; for tests that
// need to see that a program was really started.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc < 2)
        return 2;
    HANDLE h = CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return 1;
    DWORD n = 0;
    WriteFile(h, "started", 7, &n, nullptr);
    CloseHandle(h);
    return 0;
}
