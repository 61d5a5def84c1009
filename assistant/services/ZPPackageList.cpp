/*
 * Keeps the claimed packages in a vector that mirrors an XML file and renders them as JSON for the
 * page. Loading fills the vector from the file, adding a record appends to it and rewrites the
 * whole file, and the JSON is built from the vector alone. The id decides whether a record is new
 * when it is added. Vector order is kept in both outputs.
 */
#include "assistant/services/ZPPackageList.h"

#include <memory>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "assistant/services/SystemTools.h"
#include "utility/log/logger.h"
#include "utility/system/ufile.h"
#include "utility/system/ustring.h"
#include "utility/xml/XmlDocument.h"
#include "utility/xml/XmlWriter.h"

using utility::logger;
using utility::ustring;
using utility::XmlElement;

namespace {

// The length is passed along, so the writer does not have to look for a closing zero.
void writeMember(rapidjson::Writer<rapidjson::StringBuffer>& writer, const char* name, const std::string& utf8) {
    writer.Key(name);
    writer.String(utf8.c_str(), static_cast<rapidjson::SizeType>(utf8.size()));
}

void writeMember(rapidjson::Writer<rapidjson::StringBuffer>& writer, const char* name, const std::wstring& value) {
    writeMember(writer, name, ustring::toUtf8(value));
}

}  // namespace

ZPPackageList& ZPPackageList::instance() {
    static ZPPackageList list(utility::ufile::applicationDir());
    return list;
}

// A list the folder refuses to replace is rewritten in place, its spare copy
// in the download folder, which users may write.
ZPPackageList::ZPPackageList(const std::wstring& folder)
    : file_(folder + L"packagelist.xml", L"packageList", folder + L"apk\\") {}

// Appends without clearing the list or comparing ids, so it belongs before any addPackage and is
// called once per list; a second call would list each record twice. On false the list is
// unchanged.
bool ZPPackageList::load() {
    utility::XmlDocument doc;
    XmlElement* root = file_.load(doc);
    if (!root)
        return false;
    for (int i = 0; i < root->childCount(); ++i) {
        const XmlElement* e = root->child(i);
        PackageRecord r;
        r.id = e->attribute(L"id");
        r.gamename = e->attribute(L"gamename");
        r.packagename = e->attribute(L"packagename");
        // A record the page cannot show is left out; the next save drops it.
        if (r.id.empty() || r.gamename.empty() || r.packagename.empty())
            continue;
        r.url = e->attribute(L"url");
        r.time = e->attribute(L"time");
        r.redeemCode = e->attribute(L"redeemCode");
        packages_.push_back(std::move(r));
    }
    logger::doLog(logger::kPerf, L"load game list : size = %d", static_cast<int>(packages_.size()));
    return true;
}

bool ZPPackageList::save() {
    logger::doLog(logger::kPerf, L"save game. size = %d", static_cast<int>(packages_.size()));
    // The attribute names must match those load() reads: a renamed id, gamename or packagename
    // would make load() skip the record, and another renamed one would come back without its
    // value.
    return file_.save([this](utility::XmlWriter& xml) {
        xml.startElement(L"packages");
        for (const PackageRecord& r : packages_) {
            xml.startElement(L"package", {
                                             {L"id", r.id},
                                             {L"gamename", r.gamename},
                                             {L"packagename", r.packagename},
                                             {L"url", r.url},
                                             {L"time", r.time},
                                             {L"redeemCode", r.redeemCode},
                                         });
            xml.endElement();
        }
        xml.endElement();
    });
}

// A known id leaves the stored record as it is, even when the other fields differ, and does not
// touch the file. The answer tells only whether the record was new, not how the save went; the
// record stays in memory, so a later save writes it too.
bool ZPPackageList::addPackage(const PackageRecord& record) {
    for (const PackageRecord& r : packages_) {
        if (r.id == record.id) {
            logger::doLog(logger::kPerf, L"already had the package id = %s, package = %s", record.id.c_str(),
                          record.packagename.c_str());
            return false;
        }
    }
    logger::doLog(logger::kPerf, L"add package id = %s, package = %s", record.id.c_str(), record.packagename.c_str());
    packages_.push_back(record);
    save();
    return true;
}

// The member names are the page's, not the fields': url goes out as "iconUrl" and redeemCode as
// "code". An empty list gives {"data":[]}.
std::wstring ZPPackageList::json() const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("data");
    writer.StartArray();
    for (const PackageRecord& r : packages_) {
        writer.StartObject();
        writeMember(writer, "id", r.id);
        // The encoded text is already plain ASCII in a std::string, so the narrow writeMember
        // takes it; "A b" goes out as "A%20b".
        writeMember(writer, "gameName", systemtools::urlEncode(r.gamename));
        writeMember(writer, "packageName", systemtools::urlEncode(r.packagename));
        writeMember(writer, "iconUrl", r.url);
        writeMember(writer, "time", systemtools::urlEncode(r.time));
        writeMember(writer, "code", r.redeemCode);
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    // UTF-8 back to UTF-16 whole: id, iconUrl and code reach the page as
    // stored even when they are not ASCII.
    return ustring::utf8ToWString(std::string(buffer.GetString(), buffer.GetSize()));
}
