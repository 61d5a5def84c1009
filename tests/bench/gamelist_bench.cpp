// Times loading and saving a game library of 10,000 records, the way the
// assistant does it at start-up and after every change. Not a test: run it by
// hand and read the figures.
#include <windows.h>

#include <stdio.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "assistant/games/ZPGameModel.h"
#include "utility/system/ufile.h"
#include "utility/xml/XmlDocument.h"

namespace {

const int kRecords = 10000;
const int kRounds = 7;

double nowMs() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart * 1000.0 / frequency.QuadPart;
}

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

// CPU time of this thread: steadier than wall time on a busy machine.
double cpuMs() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    auto ms = [](const FILETIME& t) {
        return ((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0;
    };
    return ms(kernel) + ms(user);
}

struct Figures {
    double best;
    double median;
};

Figures summarize(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return Figures{ms.front(), ms[ms.size() / 2]};
}

}  // namespace

int main() {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    std::wstring dir = std::wstring(temp) + L"zpbench_gamelist_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    utility::ufile::makeDir(dir);
    ZPGameModel probe(dir);
    writeLibrary(probe.listPath());
    unsigned long long size = 0;
    utility::ufile::getFileSize(probe.listPath(), size);

    std::vector<double> loads, loadsCpu;
    std::vector<double> saves, savesCpu;
    size_t loaded = 0;
    for (int round = 0; round < kRounds; ++round) {
        ZPGameModel model(dir);
        double c0 = cpuMs(), t0 = nowMs();
        model.load();
        double c1 = cpuMs(), t1 = nowMs();
        model.save();
        double c2 = cpuMs(), t2 = nowMs();
        loads.push_back(t1 - t0);
        saves.push_back(t2 - t1);
        loadsCpu.push_back(c1 - c0);
        savesCpu.push_back(c2 - c1);
        loaded = model.mainGames().size();
    }
    Figures load = summarize(loads), loadCpu = summarize(loadsCpu);
    Figures save = summarize(saves), saveCpu = summarize(savesCpu);
    printf("gamelist.xml: %d records (%u main), %llu bytes, %d rounds\n", kRecords, static_cast<unsigned>(loaded),
           size, kRounds);
    printf("load: wall best %.1f ms, median %.1f ms; cpu best %.1f ms, median %.1f ms\n", load.best,
           load.median, loadCpu.best, loadCpu.median);
    printf("save: wall best %.1f ms, median %.1f ms; cpu best %.1f ms, median %.1f ms"
           " (atomic: temporary, flush, replace)\n",
           save.best, save.median, saveCpu.best, saveCpu.median);
    utility::ufile::removeDir(dir.substr(0, dir.size() - 1));
    return loaded == static_cast<size_t>(kRecords - kRecords / 10) ? 0 : 1;
}
