#include "uninstaller/UninstallLog.h"

#include <windows.h>
#include <shlobj.h>
#include <stdio.h>

#include <mutex>

#include "utility/system/ScopedWin.h"
#include "utility/system/ufile.h"

namespace uninstlog {

namespace {

const size_t kMessageChars = 4096;

struct LogFile {
    std::mutex lock;
    std::wstring path;
    utility::ScopedHandle file;
    bool sized = false;  // the size rule has been applied in this run
};

LogFile& state() {
    static LogFile f;
    return f;
}

std::wstring logFolder() {
    wchar_t appdata[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appdata)))
        return std::wstring();
    wchar_t folder[MAX_PATH + 32] = {};
    _snwprintf(folder, MAX_PATH + 31, L"%s\\%s\\log\\", appdata, L"Morlex");
    return folder;
}

void writeAll(HANDLE file, const void* data, DWORD size) {
    DWORD written = 0;
    WriteFile(file, data, size, &written, nullptr);
}

// Opens the file for appending; the first open of the run empties a file that
// is empty or too big and gives a new file its byte-order mark.
bool openFile(LogFile& f) {
    if (f.path.empty())
        f.path = logFolder() + L"setup.log";
    // Not through ufile::makeDir: its failure line would come back here.
    SHCreateDirectoryExW(nullptr, utility::ufile::parentDir(f.path).c_str(), nullptr);
    f.file.reset(CreateFileW(f.path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f.file)
        return false;
    const HANDLE h = f.file.get();
    LARGE_INTEGER size{};
    GetFileSizeEx(h, &size);
    if (!f.sized && (size.QuadPart == 0 || size.QuadPart > static_cast<LONGLONG>(kKeepLimit))) {
        SetFilePointer(h, 0, nullptr, FILE_BEGIN);
        SetEndOfFile(h);
        size.QuadPart = 0;
    }
    f.sized = true;
    if (size.QuadPart == 0) {
        static const unsigned char bom[2] = {0xFF, 0xFE};
        writeAll(h, bom, sizeof(bom));
    }
    return true;
}

}  // namespace

void setFileName(const std::wstring& name) {
    LogFile& f = state();
    std::lock_guard<std::mutex> guard(f.lock);
    f.path = logFolder() + name;
    f.file.reset();
    f.sized = false;
}

void setPath(const std::wstring& path) {
    LogFile& f = state();
    std::lock_guard<std::mutex> guard(f.lock);
    f.path = path;
    f.file.reset();
    f.sized = false;
}

void logV(const wchar_t* format, va_list args) {
    wchar_t message[kMessageChars] = {};
    int n = _vsnwprintf(message, kMessageChars - 1, format, args);
    if (n < 0)
        message[kMessageChars - 1] = L'\0';

    SYSTEMTIME t;
    GetLocalTime(&t);
    std::wstring line(kMessageChars + 32, L'\0');
    n = _snwprintf(&line[0], line.size() - 1, L"[%4d-%.2d-%.2d %.2d:%.2d:%.2d] %s\r\n", t.wYear, t.wMonth, t.wDay,
                   t.wHour, t.wMinute, t.wSecond, message);
    line.resize(n < 0 ? wcslen(line.c_str()) : static_cast<size_t>(n));

    LogFile& f = state();
    std::lock_guard<std::mutex> guard(f.lock);
    // A file that cannot be opened loses this line; the next one tries again.
    if (!f.file && !openFile(f))
        return;
    SetFilePointer(f.file.get(), 0, nullptr, FILE_END);
    writeAll(f.file.get(), line.data(), static_cast<DWORD>(line.size() * sizeof(wchar_t)));
}

void log(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    logV(format, args);
    va_end(args);
}

}  // namespace uninstlog
