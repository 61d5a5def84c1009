// Times loading and saving a game library of 10,000 records, the way the
// assistant does it at start-up and after every change. Not a test: run it by
// hand, or through scripts/bench/gamelist.sh beside pugixml.
//   zpbench_gamelist.exe [FOLDER]   (writes FOLDER\gamelist.xml and keeps it;
//                                    without FOLDER a temporary one)
#include <windows.h>

#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

#include "assistant/games/ZPGameModel.h"
#include "tests/bench/benchclock.h"
#include "utility/system/ufile.h"
#include "utility/xml/XmlDocument.h"

namespace {

const int kRecords = 10000;
const int kRounds = 7;

// The library file as the assistant writes it; the records carry the kind of
// text real ones do (Chinese names, escaped characters, long addresses).
void writeLibrary(const std::wstring& path) {
    auto root = std::make_unique<utility::XmlElement>(L"games");
    for (int i = 0; i < kRecords; ++i) {
        std::wstring package = L"com.studio" + std::to_wstring(i % 97) + L".game" + std::to_wstring(i);
        auto game = std::make_unique<utility::XmlElement>(L"game");
        game->setAttribute(L"vmIndex", i % 10 == 9 ? L"1" : L"0");
        game->setAttribute(L"gamename", L"王者荣耀 第" + std::to_wstring(i) + L"版 \"Heroes\" & <Legends>");
        game->setAttribute(L"gameid", std::to_wstring(100000 + i));
        game->setAttribute(L"installed", L"");
        game->setAttribute(L"package", package);
        game->setAttribute(L"activity", package + L".MainActivity");
        game->setAttribute(L"url", L"http://dl.example.com/apk/" + package + L".apk?channel=100&sign=0123456789abcdef");
        game->setAttribute(L"apkpath", L"C:\\Program Files (x86)\\zpmarket\\apk\\" + package + L".apk");
        game->setAttribute(L"recvsize", L"123456789");
        game->setAttribute(L"totalsize", i % 3 ? L"123456789" : L"987654321");
        game->setAttribute(L"downloaded", L"1");
        game->setAttribute(L"iconUrl", L"http://img.example.com/icon/" + std::to_wstring(i) + L".png");
        root->addChild(std::move(game));
    }
    utility::XmlDocument doc;
    doc.attachElement(std::move(root));
    doc.saveToFile(path);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring dir;
    if (argc > 1) {
        dir = std::wstring(argv[1]) + L"\\";
    } else {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        dir = std::wstring(temp) + L"zpbench_gamelist_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    }
    utility::ufile::makeDir(dir);
    ZPGameModel probe(dir);
    writeLibrary(probe.listPath());
    unsigned long long size = 0;
    utility::ufile::getFileSize(probe.listPath(), size);

    BenchSeries loads, saves;
    size_t loaded = 0;
    for (int round = 0; round < kRounds; ++round) {
        ZPGameModel model(dir);
        BenchSample start = benchNow();
        model.load();
        loads.add(benchSince(start));
        start = benchNow();
        model.save();
        saves.add(benchSince(start));
        loaded = model.mainGames().size();
    }
    printf("gamelist.xml: %d records (%u main), %llu bytes, %d rounds\n", kRecords, static_cast<unsigned>(loaded),
           size, kRounds);
    // Saving is atomic: a temporary file, flushed, then moved over the list.
    printf("zputility: %d records,", kRecords);
    benchPrint("load", loads);
    benchPrint("save", saves);
    printf("\n");
    if (argc <= 1)
        utility::ufile::removeDir(dir.substr(0, dir.size() - 1));
    return loaded == static_cast<size_t>(kRecords - kRecords / 10) ? 0 : 1;
}
