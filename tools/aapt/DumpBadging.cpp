/*
 * Produces the badging dump of the APK at a path and answers 0, or 1 with messages in errors.
 * dumpBadging() opens the archive over a file mapping if it can, parses the manifest, then the
 * resource table if there is one, and hands both to Badging together with the ABI folder names.
 * Each step returns through fail() at the first problem, with a closing message that fits the
 * stage reached.
 */
#include "tools/aapt/DumpBadging.h"

#include <windows.h>

#include <cstdint>
#include <set>

#include "tools/aapt/Badging.h"
#include "tools/aapt/BinaryXml.h"
#include "tools/aapt/ResourceTable.h"
#include "zip/ZipArchive.h"

namespace zpaapt {

namespace {

// Manifests are a few hundred KB at most and resource tables tens of MB; a
// directory claiming more for a compressed entry is damaged and must not make
// us allocate it.
const uint32_t kMaxManifestSize = 16u * 1024 * 1024;
const uint32_t kMaxTableSize = 128u * 1024 * 1024;

// The first call only asks for the size, the second fills the buffer. Lengths are passed
// explicitly, so no terminator is counted; for empty text the first call gives 0 and the result is
// empty.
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
        // "lib/x86/liba.so" has its second slash at 7 and gives "x86". The folder entry "lib/x86/"
        // alone gives nothing, nor does "lib//a", whose folder name is empty.
        if (slash != std::wstring::npos && slash > 4 && slash + 1 < entry.name.size())
            abis.insert(narrow(entry.name.substr(4, slash - 4)));
    }
    return abis;
}

// The APK mapped into memory: the resource table of a big APK is tens of MB,
// usually stored uncompressed, and is then read in place.
class MappedFile {
public:
    // Reports no error: when any step fails, data() stays null and size() 0, and the caller takes
    // another way. An empty file is turned away early because Windows cannot map one.
    explicit MappedFile(const std::wstring& path) {
        file_ = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
        LARGE_INTEGER size = {};
        if (file_ == INVALID_HANDLE_VALUE || !GetFileSizeEx(file_, &size) || size.QuadPart == 0 ||
            static_cast<uint64_t>(size.QuadPart) > SIZE_MAX)
            return;
        mapping_ = CreateFileMappingW(file_, nullptr, PAGE_READONLY, 0, 0, nullptr);
        if (mapping_)
            view_ = MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, 0);
        if (view_)
            size_ = static_cast<size_t>(size.QuadPart);
    }
    ~MappedFile() {
        // Released in the reverse order of creation, each only if it was obtained, since the
        // constructor may have stopped at any step.
        if (view_)
            UnmapViewOfFile(view_);
        if (mapping_)
            CloseHandle(mapping_);
        if (file_ != INVALID_HANDLE_VALUE)
            CloseHandle(file_);
    }
    // A copy would unmap the view and close the handles a second time.
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const void* data() const { return view_; }
    size_t size() const { return size_; }

private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
    HANDLE mapping_ = nullptr;
    void* view_ = nullptr;
    size_t size_ = 0;
};

// Returns the exit code so that callers can report and leave in one statement. The detail, if any,
// gets its own line before the message.
int fail(std::string& errors, const std::string& detail, const std::string& message) {
    if (!detail.empty())
        errors += "aapt: " + detail + "\n";
    errors += message + "\n";
    return 1;
}

}  // namespace

int dumpBadging(const std::wstring& apkPath, std::string& out, std::string& errors) {
    DWORD attributes = GetFileAttributesW(apkPath.c_str());
    // A folder has valid attributes too, so it is turned away here with the same message as a path
    // that does not exist.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return fail(errors, "cannot open " + narrow(apkPath), "ERROR: dump failed because assets could not be loaded");

    const std::string noManifest = "ERROR: dump failed because no AndroidManifest.xml found";
    // Files too large to map in this address space are read instead.
    MappedFile mapped(apkPath);
    // Declared after mapped and therefore destroyed before it, so the mapping outlasts the archive
    // opened on it.
    zpzip::ZipArchive zip;
    bool opened = mapped.data() ? zip.openMemory(mapped.data(), mapped.size()) : zip.openFile(apkPath);
    if (!opened)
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
        const unsigned char* inPlace = zip.storedBytes(*tableEntry);
        // No bytes in place means the table has to be extracted. The size limit applies only to
        // this branch, as the other allocates no buffer for it.
        if (!inPlace) {
            if (tableEntry->size > kMaxTableSize)
                return fail(errors, "resource table too large", badTable);
            // The buffer of the manifest can be reused, because the parsed elements hold their own
            // strings and numbers.
            if (!zip.extract(*tableEntry, bytes))
                return fail(errors, narrow(zip.error()), badTable);
        }
        const uint8_t* data = inPlace ? inPlace : reinterpret_cast<const uint8_t*>(bytes.data());
        if (!table.read(data, inPlace ? tableEntry->size : bytes.size(), why))
            return fail(errors, why, badTable);
    }

    // Badging keeps a reference to this set, so it has to be a variable that lives until write()
    // is done.
    std::set<std::string> abis = nativeAbis(zip);
    // Without a table entry Badging gets null, not an empty table, and reports references in
    // required attributes as missing.
    Badging badging(manifest, tableEntry ? &table : nullptr, abis);
    // Here why is the closing message itself, so no detail goes with it; out keeps the lines
    // written before the failure.
    if (!badging.write(out, why))
        return fail(errors, "", why);
    return 0;
}

}  // namespace zpaapt
