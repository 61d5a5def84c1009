#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/aapt/BinaryXml.h"
#include "tools/aapt/StringPool.h"

namespace zpaapt {

// The qualifiers of a resource configuration that choosing a label or an
// icon looks at; every other qualifier only marks the configuration as one
// for a particular kind of device.
struct ResConfig {
    static const uint16_t kDensityAny = 0xFFFE;

    std::string language;
    std::string region;
    std::string script;
    uint16_t density = 0;
    uint16_t sdkVersion = 0;
    bool deviceQualifiers = false;

    // "en", "en-GB", "sr-Latn"; empty for the default locale.
    std::string locale() const;
};

// A compiled resource table (resources.arsc), read in place: the bytes
// must outlive the table.
class ResourceTable {
public:
    bool read(const uint8_t* data, size_t size, std::string& error);

    enum Lookup { kFound, kMissing, kBroken };
    // Follows references from id to a plain value for the configuration that
    // best fits request. kMissing: no such resource or nothing fits; kBroken:
    // a reference loop or a damaged entry (error says which).
    Lookup resolve(uint32_t id, const ResConfig& request, Value& value, std::string& error) const;
    // value itself when it is no reference, else what it refers to.
    Lookup resolve(const Value& value, const ResConfig& request, Value& out, std::string& error) const;

    // Every locale and density the table has resources for.
    const std::set<std::string>& locales() const { return locales_; }
    const std::set<uint16_t>& densities() const { return densities_; }

private:
    struct Type {
        ResConfig config;
        const uint8_t* chunk = nullptr;
        uint32_t chunkSize = 0;
        uint32_t headerSize = 0;
        uint32_t entriesStart = 0;
        uint32_t entryCount = 0;
        uint8_t flags = 0;
    };
    struct Package {
        std::map<uint8_t, std::vector<Type>> types;  // by type id
    };

    bool readPackage(const Chunk& chunk, std::string& error);
    bool readType(const Chunk& chunk, Package& package, std::string& error);
    // The entry's offset inside the type chunk (unchecked), or 0 when the
    // type has none.
    uint64_t entryOffset(const Type& type, uint32_t index) const;
    Lookup entryValue(const Type& type, uint64_t offset, Value& value, std::string& error) const;
    Lookup lookup(uint32_t id, const ResConfig& request, Value& value, std::string& error) const;

    StringPool values_;
    std::map<uint8_t, Package> packages_;  // by package id
    std::set<std::string> locales_;
    std::set<uint16_t> densities_;
};

}  // namespace zpaapt
