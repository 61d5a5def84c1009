// Runs one game download in its own process until it ends or the test kills
// it: gamedownload.exe URL PATH
#include <windows.h>

#include <string>

#include "assistant/games/ZPDownloader.h"
#include "utility/thread/global.h"

namespace {
class Sink : public ZPDownloader::IHttpDownloadSink {
public:
    bool onProgress(const char*, int, int, int) override { return true; }
    void onFinished(std::wstring) override {}
};
}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3)
        return 2;
    utility::global::init();
    Sink sink;
    ZPDownloader downloader(&sink);
    downloader.download(argv[1], argv[2]);
    while (downloader.isTransferring())
        Sleep(50);
    return 0;
}
