#pragma once

#include <string>
#include <vector>

#include "utility/xml/XmlListFile.h"

// One gift package the user claimed on the package-center page. The
// assistant only stores, reloads and returns these texts.
struct PackageRecord {
    std::wstring id;  // identity of a record
    std::wstring gamename;
    std::wstring packagename;
    std::wstring time;
    std::wstring url;
    std::wstring redeemCode;  // the gift code: never logged
};

// The claimed gift packages in insertion order and the file
// "packagelist.xml" they are kept in. Main thread only.
class ZPPackageList {
public:
    // The process-wide list over the program folder.
    static ZPPackageList& instance();

    // A list kept in folder (with a trailing backslash).
    explicit ZPPackageList(const std::wstring& folder);
    ZPPackageList(const ZPPackageList&) = delete;
    ZPPackageList& operator=(const ZPPackageList&) = delete;

    // Appends the file's records; a damaged file is copied aside first and
    // read as far as it goes. False when nothing could be read.
    bool load();
    // Rewrites the file whole (atomically).
    bool save();
    // Appends the record and saves, unless its id is already listed.
    bool addPackage(const PackageRecord& record);

    const std::vector<PackageRecord>& packages() const { return packages_; }
    const std::wstring& path() const { return file_.path(); }

    // The list as the page reads it: {"data":[{"id":..,"gameName":..,
    // "packageName":..,"iconUrl":..,"time":..,"code":..},..]}, names and
    // time URL-encoded.
    std::wstring json() const;

private:
    utility::XmlListFile file_;
    std::vector<PackageRecord> packages_;
};
