#include "tools/aapt/ResourceTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace zpaapt {

namespace {

const size_t kTableHeaderSize = 12;
const size_t kPackageHeaderSize = 284;  // id, 128 UTF-16 name units, four pool offsets
const size_t kTypeHeaderSize = 20;      // before the configuration
const size_t kConfigSize = 64;          // the largest configuration we know
const uint8_t kTypeSparse = 0x01;
const uint8_t kTypeOffset16 = 0x02;
const uint16_t kEntryComplex = 0x0001;
const uint16_t kEntryCompact = 0x0008;
const uint32_t kNoEntry = 0xFFFFFFFF;
const uint16_t kDensityMedium = 160;
// Longer chains than this do not occur in real tables; a loop stops here.
const int kMaxReferenceDepth = 32;

// Two bytes of a language or region: two plain letters, or three letters
// packed in five bits each when the high bit is set.
std::string unpackCode(const uint8_t* in, char base) {
    if (in[0] & 0x80) {
        char out[3] = {static_cast<char>(base + (in[1] & 0x1F)),
                       static_cast<char>(base + ((in[1] & 0xE0) >> 5) + ((in[0] & 0x03) << 3)),
                       static_cast<char>(base + ((in[0] & 0x7C) >> 2))};
        return std::string(out, 3);
    }
    std::string out;
    for (int i = 0; i < 2 && in[i]; ++i)
        out += static_cast<char>(in[i]);
    return out;
}

ResConfig readConfig(const uint8_t* p, size_t available) {
    uint8_t c[kConfigSize] = {};
    size_t size = std::min<size_t>(std::min<size_t>(get32(p), available), kConfigSize);
    memcpy(c, p, size);
    ResConfig config;
    config.language = unpackCode(c + 8, 'a');
    config.region = unpackCode(c + 10, '0');
    config.density = get16(c + 14);
    config.sdkVersion = get16(c + 24);
    for (int i = 36; i < 40 && c[i]; ++i)
        config.script += static_cast<char>(c[i]);
    // Network, orientation, touchscreen, keyboard, navigation, screen size,
    // layout, mode, width and height, variant, colour mode.
    static const int deviceBytes[] = {4,  5,  6,  7,  12, 13, 16, 17, 18, 20, 21, 22, 23, 26, 27, 28, 29,
                                      30, 31, 32, 33, 34, 35, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49};
    for (int i : deviceBytes)
        config.deviceQualifiers = config.deviceQualifiers || c[i] != 0;
    return config;
}

// The script a locale is written in where a language has more than one;
// empty where the language settles it.
std::string scriptOf(const ResConfig& c) {
    if (!c.script.empty())
        return c.script;
    if (c.language == "zh")
        return c.region == "TW" || c.region == "HK" || c.region == "MO" ? "Hant" : "Hans";
    if (c.language == "sr")
        return "Cyrl";
    return std::string();
}

// The region a request without one stands for, for the languages whose
// regional resources are common.
std::string representativeRegion(const ResConfig& request) {
    static const char* const regions[][2] = {{"en", "US"}, {"fr", "FR"}, {"de", "DE"}, {"es", "ES"},
                                             {"pt", "BR"}, {"it", "IT"}, {"ja", "JP"}, {"ko", "KR"},
                                             {"ru", "RU"}, {"ar", "EG"}, {"nl", "NL"}, {"sv", "SE"}};
    if (request.language == "zh")
        return scriptOf(request) == "Hant" ? "TW" : "CN";
    for (const auto& entry : regions) {
        if (request.language == entry[0])
            return entry[1];
    }
    return std::string();
}

// Regional variants that do not stand in for their bare language: English
// outside the United States (they descend from world English), Latin
// American Spanish and the right-to-left pseudo-locale.
bool standsForLanguage(const ResConfig& c) {
    if (c.region == "XB")
        return false;
    if (c.language == "en") {
        static const char* const us[] = {"US", "AS", "GU", "MH", "MP", "PR", "UM", "VI", "XA", "XC"};
        for (const char* region : us) {
            if (c.region == region)
                return true;
        }
        return false;
    }
    if (c.language == "es")
        return c.region.size() == 2 && c.region != "US";
    return true;
}

bool fits(const ResConfig& c, const ResConfig& request) {
    if (c.deviceQualifiers)
        return false;
    if (c.language.empty())
        return true;
    if (c.language != request.language)
        return false;
    std::string script = scriptOf(c);
    std::string wanted = scriptOf(request);
    if (!script.empty() && !wanted.empty() && script != wanted)
        return false;
    if (c.region.empty())
        return true;
    return request.region.empty() ? standsForLanguage(c) : c.region == request.region;
}

// How closely a fitting locale serves the request: the default locale least,
// then another region, the region the request stands for, and its own.
int localeRank(const ResConfig& c, const ResConfig& request) {
    if (c.language.empty())
        return 0;
    if (request.region.empty()) {
        if (c.region.empty())
            return 3;
        return c.region == representativeRegion(request) ? 2 : 1;
    }
    return c.region == request.region ? 2 : 1;
}

// Scaling a picture down looks better than scaling it up: of two densities
// the one equal to the request wins, else the smaller of two larger ones, the
// larger of two smaller ones, and across the request the larger one unless
// the smaller one is much closer.
bool denserIsBetter(int a, int b, int request, bool& decided) {
    decided = a != b;
    int high = std::max(a, b);
    int low = std::min(a, b);
    if (a == request || b == request)
        return high == request;
    if (request >= high)
        return true;
    if (low >= request)
        return false;
    return (2 * low - request) * high <= request * request;
}

// No density and any density both count as medium.
int densityValue(uint16_t density) {
    return density == 0 || density == ResConfig::kDensityAny ? kDensityMedium : density;
}

// Whether a is a better choice than b for request (both fit it).
bool better(const ResConfig& a, const ResConfig& b, const ResConfig& request) {
    int rankA = localeRank(a, request);
    int rankB = localeRank(b, request);
    if (rankA != rankB)
        return rankA > rankB;
    if (a.script.empty() != b.script.empty())
        return !a.script.empty();
    if (a.density != b.density) {
        if (a.density == ResConfig::kDensityAny || b.density == ResConfig::kDensityAny)
            return a.density == ResConfig::kDensityAny;
        int want = densityValue(request.density);
        bool decided = false;
        bool denser = denserIsBetter(densityValue(a.density), densityValue(b.density), want, decided);
        if (decided)
            return denser == (densityValue(a.density) > densityValue(b.density));
    }
    return a.sdkVersion > b.sdkVersion;
}

}  // namespace

std::string ResConfig::locale() const {
    std::string text = language;
    if (!script.empty())
        text += "-" + script;
    if (!region.empty())
        text += "-" + region;
    return text;
}

bool ResourceTable::read(const uint8_t* data, size_t size, std::string& error) {
    Chunk table;
    if (!readChunk(data, size, table, error))
        return false;
    if (table.type != kTableChunk || table.headerSize < kTableHeaderSize) {
        error = "not a resource table";
        return false;
    }
    bool haveValues = false;
    for (size_t pos = table.headerSize; pos < table.size;) {
        Chunk chunk;
        if (!readChunk(data + pos, table.size - pos, chunk, error))
            return false;
        pos += chunk.size;
        if (chunk.type == kStringPoolChunk && !haveValues) {
            if (!values_.read(chunk, error))
                return false;
            haveValues = true;
        } else if (chunk.type == kTablePackage) {
            if (!readPackage(chunk, error))
                return false;
        }
    }
    if (!haveValues) {
        error = "no value string pool";
        return false;
    }
    return true;
}

bool ResourceTable::readPackage(const Chunk& chunk, std::string& error) {
    if (chunk.headerSize < kPackageHeaderSize) {
        error = "package header too short";
        return false;
    }
    uint32_t id = get32(chunk.data + 8);
    if (id > 0xFF) {
        error = "package id out of range";
        return false;
    }
    Package& package = packages_[static_cast<uint8_t>(id)];
    for (size_t pos = chunk.headerSize; pos < chunk.size;) {
        Chunk inner;
        if (!readChunk(chunk.data + pos, chunk.size - pos, inner, error))
            return false;
        pos += inner.size;
        if (inner.type == kTableType && !readType(inner, package, error))
            return false;
    }
    return true;
}

bool ResourceTable::readType(const Chunk& chunk, Package& package, std::string& error) {
    if (chunk.headerSize < kTypeHeaderSize + 4) {
        error = "type header too short";
        return false;
    }
    Type type;
    uint8_t id = chunk.data[8];
    type.flags = chunk.data[9];
    type.entryCount = get32(chunk.data + 12);
    type.entriesStart = get32(chunk.data + 16);
    type.chunk = chunk.data;
    type.chunkSize = chunk.size;
    type.headerSize = chunk.headerSize;
    // Sparse types list index and offset pairs; others one offset per entry.
    uint64_t indexSize = (type.flags & kTypeOffset16) && !(type.flags & kTypeSparse) ? 2 : 4;
    if (id == 0 || type.entriesStart > chunk.size ||
        chunk.headerSize + indexSize * type.entryCount > type.entriesStart) {
        error = "type entries out of range";
        return false;
    }
    type.config = readConfig(chunk.data + kTypeHeaderSize, chunk.headerSize - kTypeHeaderSize);
    locales_.insert(type.config.locale());
    densities_.insert(type.config.density == 0 ? kDensityMedium : type.config.density);
    package.types[id].push_back(type);
    return true;
}

uint64_t ResourceTable::entryOffset(const Type& type, uint32_t index) const {
    const uint8_t* table = type.chunk + type.headerSize;
    if (type.flags & kTypeSparse) {
        // Sorted pairs of entry index and offset in units of four bytes.
        uint32_t lo = 0, hi = type.entryCount;
        while (lo < hi) {
            uint32_t mid = lo + (hi - lo) / 2;
            uint16_t key = get16(table + 4ull * mid);
            if (key == index)
                return type.entriesStart + 4ull * get16(table + 4ull * mid + 2);
            if (key < index)
                lo = mid + 1;
            else
                hi = mid;
        }
        return 0;
    }
    if (index >= type.entryCount)
        return 0;
    if (type.flags & kTypeOffset16) {
        uint16_t offset = get16(table + 2ull * index);
        return offset == 0xFFFF ? 0 : type.entriesStart + 4ull * offset;
    }
    uint32_t offset = get32(table + 4ull * index);
    return offset == kNoEntry ? 0 : static_cast<uint64_t>(type.entriesStart) + offset;
}

ResourceTable::Lookup ResourceTable::entryValue(const Type& type, uint64_t offset, Value& value,
                                                std::string& error) const {
    if (offset > type.chunkSize || type.chunkSize - offset < 8) {
        error = "entry past the end of its type";
        return kBroken;
    }
    const uint8_t* entry = type.chunk + offset;
    uint16_t size = get16(entry);
    uint16_t flags = get16(entry + 2);
    if (flags & kEntryCompact) {
        value.type = static_cast<uint8_t>(flags >> 8);
        value.data = get32(entry + 4);
    } else if (flags & kEntryComplex) {
        // A bag (style, array, plural) has no single value to print.
        return kMissing;
    } else {
        if (size < 8 || size > type.chunkSize - offset || type.chunkSize - offset - size < 8) {
            error = "entry value past the end of its type";
            return kBroken;
        }
        value.type = entry[size + 3];
        value.data = get32(entry + size + 4);
    }
    value.string.clear();
    if (value.type == kTypeString && !values_.get(value.data, value.string)) {
        error = "string value out of range";
        return kBroken;
    }
    return kFound;
}

ResourceTable::Lookup ResourceTable::lookup(uint32_t id, const ResConfig& request, Value& value,
                                            std::string& error) const {
    auto package = packages_.find(static_cast<uint8_t>(id >> 24));
    if (package == packages_.end())
        return kMissing;
    auto types = package->second.types.find(static_cast<uint8_t>((id >> 16) & 0xFF));
    if (types == package->second.types.end())
        return kMissing;
    const Type* best = nullptr;
    uint64_t bestOffset = 0;
    for (const Type& type : types->second) {
        uint64_t offset = entryOffset(type, id & 0xFFFF);
        if (offset == 0 || !fits(type.config, request))
            continue;
        if (!best || better(type.config, best->config, request)) {
            best = &type;
            bestOffset = offset;
        }
    }
    if (!best)
        return kMissing;
    return entryValue(*best, bestOffset, value, error);
}

ResourceTable::Lookup ResourceTable::resolve(uint32_t id, const ResConfig& request, Value& value,
                                             std::string& error) const {
    for (int depth = 0; depth < kMaxReferenceDepth; ++depth) {
        Lookup found = lookup(id, request, value, error);
        if (found != kFound)
            return found;
        if (value.type != kTypeReference && value.type != kTypeDynamicReference)
            return kFound;
        if (value.data == 0)
            return kMissing;
        id = value.data;
    }
    char text[64];
    snprintf(text, sizeof(text), "reference loop at resource 0x%08x", id);
    error = text;
    return kBroken;
}

ResourceTable::Lookup ResourceTable::resolve(const Value& value, const ResConfig& request, Value& out,
                                             std::string& error) const {
    if (value.type != kTypeReference && value.type != kTypeDynamicReference) {
        out = value;
        return kFound;
    }
    return resolve(value.data, request, out, error);
}

}  // namespace zpaapt
