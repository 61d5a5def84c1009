#include "tools/aapt/DumpBadging.h"

#include <windows.h>

#include <set>
#include <utility>

#include "tools/aapt/Badging.h"
#include "tools/aapt/BinaryXml.h"
#include "tools/aapt/ResourceTable.h"
#include "tools/zip/ZipArchive.h"

namespace zpaapt {

namespace {

// Manifests are a few hundred KB at most and resource tables tens of MB; a
// directory claiming more is damaged and must not make us allocate it.
const uint32_t kMaxManifestSize = 16u * 1024 * 1024;
const uint32_t kMaxTableSize = 128u * 1024 * 1024;

std::string narrow(const std::wstring& text) {
    int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                nullptr);
    std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

// Folders below "lib/" that hold files: the ABIs of the native code.
std::set<std::string> nativeAbis(const zpzip::ZipArchive& zip) {
    std::set<std::string> abis;
    for (const zpzip::ZipEntry& entry : zip.entries()) {
        if (entry.name.compare(0, 4, L"lib/") != 0)
            continue;
        size_t slash = entry.name.find(L'/', 4);
        if (slash != std::wstring::npos && slash > 4 && slash + 1 < entry.name.size())
            abis.insert(narrow(entry.name.substr(4, slash - 4)));
    }
    return abis;
}

int fail(std::string& errors, const std::string& detail, const std::string& message) {
    if (!detail.empty())
        errors += "aapt: " + detail + "\n";
    errors += message + "\n";
    return 1;
}

}  // namespace

int dumpBadging(const std::wstring& apkPath, std::string& out, std::string& errors) {
    DWORD attributes = GetFileAttributesW(apkPath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return fail(errors, "cannot open " + narrow(apkPath), "ERROR: dump failed because assets could not be loaded");

    const std::string noManifest = "ERROR: dump failed because no AndroidManifest.xml found";
    zpzip::ZipArchive zip;
    if (!zip.openFile(apkPath))
        return fail(errors, narrow(zip.error()), noManifest);
    const zpzip::ZipEntry* manifestEntry = zip.find(L"AndroidManifest.xml");
    if (!manifestEntry)
        return fail(errors, "", noManifest);

    const std::string badManifest = "ERROR: AndroidManifest.xml is corrupt";
    std::string bytes;
    if (manifestEntry->size > kMaxManifestSize)
        return fail(errors, "manifest too large", badManifest);
    if (!zip.extract(*manifestEntry, bytes))
        return fail(errors, narrow(zip.error()), badManifest);
    BinaryXml manifest;
    std::string why;
    if (!manifest.read(bytes, why))
        return fail(errors, why, badManifest);

    const std::string badTable = "ERROR: dump failed because the resource table is invalid/corrupt.";
    ResourceTable table;
    const zpzip::ZipEntry* tableEntry = zip.find(L"resources.arsc");
    if (tableEntry) {
        if (tableEntry->size > kMaxTableSize)
            return fail(errors, "resource table too large", badTable);
        if (!zip.extract(*tableEntry, bytes))
            return fail(errors, narrow(zip.error()), badTable);
        if (!table.read(std::move(bytes), why))
            return fail(errors, why, badTable);
    }

    std::set<std::string> abis = nativeAbis(zip);
    Badging badging(manifest, tableEntry ? &table : nullptr, abis);
    if (!badging.write(out, why))
        return fail(errors, "", why);
    return 0;
}

}  // namespace zpaapt
