#pragma once

#include <functional>
#include <string>

namespace utility {

class XmlDocument;
class XmlElement;
class XmlWriter;

// A list file its owner rewrites whole ("gamelist.xml", "packagelist.xml").
// A file that does not load whole is copied to path + ".damaged" once before
// anything can overwrite it, so no save ever loses what the damaged file held.
//
// The list's folder may let users change the list but not create files in it
// (the installed program folder). Then the spare folder, which users may
// write, takes what cannot go beside the list: the damaged copy
// ("<spare>\<name>.damaged") and, while the list is rewritten in place, a
// whole copy of the new list ("<spare>\<name>.saving"), from which a list
// left half written is recovered on load.
class XmlListFile {
public:
    // name is the list's name in log lines ("gameList"); spareFolder ends
    // with a separator.
    XmlListFile(std::wstring path, std::wstring name, const std::wstring& spareFolder);

    // Reads the file into doc, a damaged one as far as it goes after its copy
    // is kept, and answers doc's root element. Null when nothing could be
    // read; a missing file logs "load <name> error = <code>".
    XmlElement* load(XmlDocument& doc);
    // Replaces the file atomically with the XML declaration and what write
    // puts through the writer (the root element), written as it goes: no
    // tree of the list is built for it. Refused while a damaged file could
    // not be copied aside.
    bool save(const std::function<void(XmlWriter&)>& write);

    const std::wstring& path() const { return path_; }
    const std::wstring& savingPath() const { return savingPath_; }

private:
    bool keepDamagedCopy();
    bool recover(XmlDocument& doc);
    bool saveInPlace(const std::function<void(XmlWriter&)>& write);

    std::wstring path_;
    std::wstring damagedPath_;
    std::wstring spareDamagedPath_;
    std::wstring savingPath_;
    std::wstring name_;
    // The file on disk did not load whole and has no copy beside it yet.
    bool keepDamaged_ = false;
};

}  // namespace utility
