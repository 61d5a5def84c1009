#pragma once

#include <map>
#include <set>
#include <string>

#include "tools/aapt/BinaryXml.h"
#include "tools/aapt/ResourceTable.h"

namespace zpaapt {

// The text of "aapt dump badging": package, SDK versions, permissions, the
// application's labels and icons per locale and density, launchable
// activities, locales, densities and native code.
class Badging {
public:
    // table may be null (an APK without resources); abis are the folders
    // below "lib/" in the archive.
    Badging(const BinaryXml& manifest, const ResourceTable* table, const std::set<std::string>& abis)
        : manifest_(manifest), table_(table), abis_(abis) {}

    // Appends the lines to out. On a value that cannot be read it stops
    // there (out keeps what came before) and answers false with the message.
    bool write(std::string& out, std::string& error);

private:
    enum Result { kOk, kAbsent, kMissing, kFailed };
    // The attribute's text for the configuration, references followed;
    // kAbsent when the element has no such attribute, kMissing when its
    // reference leads nowhere for that configuration, kFailed when the table
    // is damaged there (error says why for both).
    static bool failed(Result result) { return result == kMissing || result == kFailed; }
    Result text(const XmlElement& element, uint32_t id, const char* name, const ResConfig& config,
                std::string& value, std::string& error) const;
    // Appends " key='value'" when the attribute is there.
    bool field(std::string& out, const XmlElement& element, uint32_t id, const char* name, const char* key,
               std::string& error) const;
    bool writeUsesSdk(std::string& out, const XmlElement& element, int& targetSdk, std::string& error) const;
    static void writeImpliedPermissions(std::string& out, std::map<std::string, std::string> permissions,
                                        int targetSdk);
    bool writeApplication(std::string& out, const XmlElement& element, std::string& error) const;
    bool writeLaunchable(std::string& out, const XmlElement& activity, std::string& error) const;

    const BinaryXml& manifest_;
    const ResourceTable* table_;
    const std::set<std::string>& abis_;
};

// Escapes backslashes, double quotes and line feeds inside the single
// quotes of a value, as aapt does.
std::string escapeValue(const std::string& text);

}  // namespace zpaapt
