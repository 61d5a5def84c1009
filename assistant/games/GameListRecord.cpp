/*
 * Converts one game between its XML element and a GameRecord. The status is not written: reading
 * derives it from the two sizes, so a game saved while downloading or installing comes back as
 * either ready or paused.
 */
#include "assistant/games/GameListRecord.h"

#include <stdlib.h>

#include "utility/xml/XmlElement.h"
#include "utility/xml/XmlWriter.h"

namespace gamelist {

bool readRecord(const utility::XmlElement& e, GameRecord& record) {
    // Filled locally first, so the caller's record stays unchanged when false is returned.
    GameRecord r;
    r.gamename = e.attribute(L"gamename");
    r.package = e.attribute(L"package");
    // Attribute values are followed by a zero: _wtoi reads them in place.
    const std::wstring_view vmIndex = e.attribute(L"vmIndex");
    if (r.gamename.empty() || r.package.empty() || vmIndex.empty())
        return false;
    r.activity = e.attribute(L"activity");
    r.gameid = e.attribute(L"gameid");
    r.url = e.attribute(L"url");
    r.apkpath = e.attribute(L"apkpath");
    const std::wstring_view downloaded = e.attribute(L"downloaded");
    r.downloaded = downloaded.empty() || downloaded == L"1";
    r.iconUrl = e.attribute(L"iconUrl");
    r.installed = e.attribute(L"installed");
    // Text that is not a number reads as 0, which is the main instance.
    r.vmIndex = _wtoi(vmIndex.data());
    const std::wstring_view recvsize = e.attribute(L"recvsize");
    r.recvsize = recvsize.empty() ? -1 : _wtoi(recvsize.data());
    const std::wstring_view totalsize = e.attribute(L"totalsize");
    r.totalsize = totalsize.empty() ? -1 : _wtoi(totalsize.data());
    // Sizes 500 and 500 give ready; 200 and 500 give paused. The test above zero keeps 0 and 0, or
    // two missing sizes at -1, from passing as complete.
    r.status = (r.totalsize == r.recvsize && r.totalsize > 0) ? GameReady : GamePaused;
    record = std::move(r);
    return true;
}

void writeRecord(utility::XmlWriter& xml, const GameRecord& r) {
    // Sixteen characters hold the longest 32-bit value, -2147483648, with its terminator. Each
    // number needs its own buffer because all three texts are in use in the same call.
    wchar_t vmIndex[16], recvsize[16], totalsize[16];
    xml.startElement(L"game", {
                                  {L"vmIndex", _itow(r.vmIndex, vmIndex, 10)},
                                  {L"gamename", r.gamename},
                                  {L"gameid", r.gameid},
                                  {L"installed", r.installed},
                                  {L"package", r.package},
                                  {L"activity", r.activity},
                                  {L"url", r.url},
                                  {L"apkpath", r.apkpath},
                                  {L"recvsize", _itow(r.recvsize, recvsize, 10)},
                                  {L"totalsize", _itow(r.totalsize, totalsize, 10)},
                                  {L"downloaded", r.downloaded ? L"1" : L"0"},
                                  {L"iconUrl", r.iconUrl},
                              });
    xml.endElement();
}

}  // namespace gamelist
