#pragma once

#include "assistant/games/GameRecord.h"

namespace utility {
class XmlElement;
class XmlWriter;
}  // namespace utility

// The records of "gamelist.xml", as the assistant's game library and the
// installer read and write them: a root element "games" with one "game"
// element per record, its twelve attributes always written in one order.
namespace gamelist {

const wchar_t kFileName[] = L"gamelist.xml";
const wchar_t kRootElement[] = L"games";

// Reads one record. False for an incomplete one (no gamename, package or
// vmIndex), which a list drops. A missing recvsize or totalsize reads -1, a
// missing downloaded reads true; the status follows from the sizes.
bool readRecord(const utility::XmlElement& e, GameRecord& record);
// Writes one record as an empty "game" element.
void writeRecord(utility::XmlWriter& xml, const GameRecord& record);

}  // namespace gamelist
