#pragma once

#include <windows.h>

#include <string>

namespace utility {

// Starting outside programs. Every tool the programs run goes through here.
class process {
public:
    // Largest output execute (capture) keeps; anything beyond is read and dropped.
    static constexpr size_t kMaxCapture = 4 * 1024 * 1024;
    static constexpr DWORD kCaptureTimeout = 180000;

    // Runs commandLine hidden and collects its standard output and standard
    // error, in arrival order, as raw bytes. A program still running after
    // timeoutMs is ended; what it wrote so far is kept. True when the program
    // could be started.
    static bool execute(const std::wstring& commandLine, std::string& output,
                        DWORD timeoutMs = kCaptureTimeout);
    // As above, and exitCode holds the program's exit code; -1 when it was
    // ended for running too long.
    static bool execute(const std::wstring& commandLine, std::string& output, DWORD timeoutMs, int& exitCode);

    // Starts "file" followed by param, waits up to timeoutMs (0: no wait) and
    // answers true when the program ended, whatever its exit code.
    static bool execute(const std::wstring& file, const std::wstring& param, bool show, DWORD timeoutMs);
    static bool execute(const std::wstring& file, const std::wstring& param, bool show, DWORD timeoutMs,
                        int& exitCode);

    // The quoted file, then a blank and param when param is not empty.
    // Parameters are passed as they are: callers quote paths themselves.
    static std::wstring commandLine(const std::wstring& file, const std::wstring& param);

    // Starts the program in a new console; the caller owns the returned
    // process handle. Null on failure.
    static HANDLE createProcess(const std::wstring& file, const std::wstring& param, bool show);

    // Starts the program through the shell without waiting; elevated when
    // runas is asked on Windows Vista and later.
    static bool shell(const std::wstring& file, const std::wstring& param, bool runas, bool show);
    // As shell, then waits up to timeoutMs (0: no wait) for the program.
    static bool shellEx(const std::wstring& file, const std::wstring& param, bool runas, bool show,
                        DWORD timeoutMs);
};

}  // namespace utility
