// Stand-in for the crash reporter "crashreport.dll" that the start-up tests
// put beside the assistant: records each call, one per line, in the file
// named by ZP_FAKE_CRASHREPORT_LOG.
#include <windows.h>

#include <string>

namespace {

void record(const std::wstring& line) {
    wchar_t path[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"ZP_FAKE_CRASHREPORT_LOG", path, MAX_PATH))
        return;
    HANDLE h = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    std::wstring text = line + L"\n";
    DWORD n = 0;
    WriteFile(h, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &n, nullptr);
    CloseHandle(h);
}

}  // namespace

extern "C" {

__declspec(dllexport) void __cdecl InitBugReport(const wchar_t* a, const wchar_t* b, const wchar_t* c) {
    record(std::wstring(L"InitBugReport ") + a + L"|" + b + L"|" + c);
}

__declspec(dllexport) void __cdecl SetShowReportUI(int show) {
    record(L"SetShowReportUI " + std::to_wstring(show));
}

__declspec(dllexport) void __cdecl SetRestartExePath(const wchar_t* path) {
    record(std::wstring(L"SetRestartExePath ") + path);
}

}
