// Runs one game download in its own process until it ends or the test kills
// it: gamedownload.exe URL PATH
#include <windows.h>

#include <string>

#include "assistant/games/ZPDownloader.h"
#include "utility/system/ScopedWin.h"
#include "utility/thread/global.h"

namespace {
class Sink : public ZPDownloader::IGameDownloadSink {
public:
    void onProgress(int, int) override {}
    void onFinished(std::wstring) override { SetEvent(ended.get()); }
    void onFailed() override { SetEvent(ended.get()); }
    utility::ScopedHandle ended{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};
}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3)
        return 2;
    utility::global::init();
    Sink sink;
    ZPDownloader downloader(&sink);
    downloader.download(argv[1], argv[2]);
    WaitForSingleObject(sink.ended.get(), INFINITE);
    return 0;
}
