// Extraction time of a 7z payload through the installer's extractor, read
// from memory as the installer reads its resource.
//   zpbench_installer.exe ARCHIVE OUTDIR ROUNDS
// Prints one line per round, "round N ms", and "median ms" last; OUTDIR holds
// the last round's files for the caller to verify.
#include "installer/ZipExtract.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

bool readAll(const wchar_t* path, std::string& bytes) {
    HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size{};
    GetFileSizeEx(h, &size);
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD n = 0;
    const bool ok = ReadFile(h, &bytes[0], static_cast<DWORD>(bytes.size()), &n, nullptr) && n == bytes.size();
    CloseHandle(h);
    return ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        fwprintf(stderr, L"usage: zpbench_installer ARCHIVE OUTDIR ROUNDS\n");
        return 2;
    }
    std::string archive;
    if (!readAll(argv[1], archive)) {
        fwprintf(stderr, L"cannot read %ls\n", argv[1]);
        return 1;
    }
    const int rounds = _wtoi(argv[3]);
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        LARGE_INTEGER start{}, end{};
        QueryPerformanceCounter(&start);
        const int result = extractArchive(archive.data(), archive.size(), argv[2], nullptr);
        QueryPerformanceCounter(&end);
        if (result != kZipOk) {
            fwprintf(stderr, L"extraction failed: %d\n", result);
            return 1;
        }
        times.push_back((end.QuadPart - start.QuadPart) * 1000.0 / frequency.QuadPart);
        wprintf(L"round %d %.1f ms\n", i + 1, times.back());
    }
    std::sort(times.begin(), times.end());
    wprintf(L"median %.1f ms\n", times[times.size() / 2]);
    return 0;
}
