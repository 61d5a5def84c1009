// The reference for zpbench_gamelist: the same game list loaded into the same
// records and saved from them with pugixml (wide-character mode, built from
// Debian's source package by scripts/bench/gamelist.sh). Benchmark only.
//   zpbench_gamelist_pugixml.exe FOLDER    (reads FOLDER\gamelist.xml)
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <list>
#include <string>

#include "assistant/games/GameRecord.h"
#include "pugixml.hpp"
#include "tests/bench/benchclock.h"

namespace {

// Each round adds one sample to the load series and one to the save series.
const int kRounds = 7;

// What the game model does with each "game" element, attribute by attribute.
std::list<GameRecord> load(const std::wstring& path) {
    std::list<GameRecord> games;
    pugi::xml_document doc;
    // Whitespace in values is kept, as the product's reader keeps it.
    if (!doc.load_file(path.c_str(), pugi::parse_cdata | pugi::parse_escapes, pugi::encoding_utf8))
        return games;
    // Each child element of the root is taken as a game whatever its name. Without a root the
    // handle is null and its first child too, so the loop does not run.
    for (pugi::xml_node e = doc.document_element().first_child(); e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element)
            continue;
        GameRecord r;
        r.status = GameReady;
        r.recvsize = -1;
        r.totalsize = -1;
        // pugixml answers a missing attribute with an empty string, not null, so values can be
        // assigned or dereferenced without a check.
        r.gamename = e.attribute(L"gamename").value();
        r.package = e.attribute(L"package").value();
        const wchar_t* vmIndex = e.attribute(L"vmIndex").value();
        // Name, package and vmIndex are required: an element with one of them missing or empty is
        // dropped.
        if (r.gamename.empty() || r.package.empty() || !*vmIndex)
            continue;
        r.activity = e.attribute(L"activity").value();
        r.gameid = e.attribute(L"gameid").value();
        r.url = e.attribute(L"url").value();
        r.apkpath = e.attribute(L"apkpath").value();
        const wchar_t* downloaded = e.attribute(L"downloaded").value();
        // A missing or empty value counts as downloaded; otherwise "1" alone does, so "0" and
        // "true" both give false.
        r.downloaded = !*downloaded || wcscmp(downloaded, L"1") == 0;
        r.iconUrl = e.attribute(L"iconUrl").value();
        r.installed = e.attribute(L"installed").value();
        r.vmIndex = _wtoi(vmIndex);
        const wchar_t* recvsize = e.attribute(L"recvsize").value();
        // Without the attribute the size stays -1, while _wtoi turns text that is not a number
        // into 0.
        if (*recvsize)
            r.recvsize = _wtoi(recvsize);
        const wchar_t* totalsize = e.attribute(L"totalsize").value();
        if (*totalsize)
            r.totalsize = _wtoi(totalsize);
        // The status comes from the sizes alone: 500 of 500 is ready, 200 of 500 is paused. The
        // test for a positive total keeps records without sizes (-1 and -1) or with 0 and 0
        // paused.
        r.status = (r.totalsize == r.recvsize && r.totalsize > 0) ? GameReady : GamePaused;
        games.push_back(std::move(r));
    }
    return games;
}

// The status is not written, since load derives it again from the two sizes. An unknown size goes
// out as "-1" and reads back as -1.
bool save(const std::list<GameRecord>& games, const std::wstring& path) {
    pugi::xml_document doc;
    // The declaration has to be appended before the root, because nodes are written in document
    // order.
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute(L"version") = L"1.0";
    declaration.append_attribute(L"encoding") = L"UTF-8";
    pugi::xml_node root = doc.append_child(L"games");
    for (const GameRecord& r : games) {
        pugi::xml_node e = root.append_child(L"game");
        e.append_attribute(L"vmIndex") = r.vmIndex;
        e.append_attribute(L"gamename") = r.gamename.c_str();
        e.append_attribute(L"gameid") = r.gameid.c_str();
        e.append_attribute(L"installed") = r.installed.c_str();
        e.append_attribute(L"package") = r.package.c_str();
        e.append_attribute(L"activity") = r.activity.c_str();
        e.append_attribute(L"url") = r.url.c_str();
        e.append_attribute(L"apkpath") = r.apkpath.c_str();
        e.append_attribute(L"recvsize") = r.recvsize;
        e.append_attribute(L"totalsize") = r.totalsize;
        e.append_attribute(L"downloaded") = r.downloaded ? L"1" : L"0";
        e.append_attribute(L"iconUrl") = r.iconUrl.c_str();
    }
    // One element per line without indentation, as the product writes.
    return doc.save_file(path.c_str(), L"", pugi::format_indent, pugi::encoding_utf8);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        fwprintf(stderr, L"usage: zpbench_gamelist_pugixml FOLDER\n");
        return 2;
    }
    std::wstring folder = argv[1];
    std::wstring in = folder + L"\\gamelist.xml";
    std::wstring out = folder + L"\\gamelist_pugixml.xml";
    BenchSeries loads, saves;
    size_t loaded = 0;
    for (int round = 0; round < kRounds; ++round) {
        BenchSample start = benchNow();
        // The list outlives both measurements, so freeing the records is not timed; freeing the
        // parsed document happens inside load and is.
        std::list<GameRecord> games = load(in);
        loads.add(benchSince(start));
        // Restarting the clock here keeps the storing of the load sample out of the save time.
        start = benchNow();
        bool saved = save(games, out);
        saves.add(benchSince(start));
        if (!saved)
            return 1;
        loaded = games.size();
    }
    DeleteFileW(out.c_str());
    printf("pugixml: %u records,", static_cast<unsigned>(loaded));
    benchPrint("load", loads);
    benchPrint("save", saves);
    printf("\n");
    return loaded > 0 ? 0 : 1;
}
