// Timed harness: downloads one URL to a file and prints the throughput.
//   httpbench.exe file|game URL PATH
// "file" uses CHttpDownloader::download2file, "game" the resumable
// ZPDownloader (PATH + ".tmp", then the final move).
#include <windows.h>
#include <stdio.h>

#include <string>

#include "assistant/games/ZPDownloader.h"
#include "utility/http/CHttpDownloader.h"
#include "utility/system/ScopedHandle.h"
#include "utility/system/ufile.h"
#include "utility/thread/global.h"

namespace {
class GameSink : public ZPDownloader::IGameDownloadSink {
public:
    void onProgress(int, int) override {}
    void onFinished(std::wstring) override {
        finished = true;
        SetEvent(ended.get());
    }
    void onFailed() override { SetEvent(ended.get()); }
    volatile bool finished = false;
    utility::ScopedHandle ended{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

bool downloadGame(const std::wstring& url, const std::wstring& path) {
    GameSink sink;
    ZPDownloader downloader(&sink);
    downloader.download(url, path);
    WaitForSingleObject(sink.ended.get(), INFINITE);
    return sink.finished;
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        fwprintf(stderr, L"usage: httpbench file|game URL PATH\n");
        return 2;
    }
    utility::global::init();
    std::wstring mode = argv[1], url = argv[2], path = argv[3];
    utility::ufile::removeFile(path);
    utility::ufile::removeFile(path + L".tmp");

    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    bool ok;
    if (mode == L"game") {
        ok = downloadGame(url, path);
    } else {
        utility::CHttpDownloader downloader;
        ok = downloader.download2file(url, path, nullptr);
    }
    QueryPerformanceCounter(&end);

    unsigned long long size = 0;
    if (!ok || !utility::ufile::getFileSize(path, size)) {
        fwprintf(stderr, L"download failed\n");
        return 1;
    }
    double seconds = static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart;
    wprintf(L"%ls %llu bytes %.3f s %.1f MB/s\n", mode.c_str(), size, seconds, size / seconds / 1e6);
    return 0;
}
