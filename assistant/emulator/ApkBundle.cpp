/*
 * Turns an app bundle into a folder of APK and OBB files. unpack first has readMembers inspect the
 * archive, which picks the members from the manifest or from the top-level names, depending on the
 * extension, and refuses the bundle if an entry or member fails its checks. Only then does it run
 * the separate unzip tool on exactly those members. The member lists and the folder stay in the
 * object, and paths turns such entries into full Windows paths afterwards.
 */
#include "assistant/emulator/ApkBundle.h"

#include <windows.h>

#include <cstdint>

#include "assistant/emulator/AndroidNames.h"
#include "assistant/services/JsonReply.h"
#include "tools/zpunzip/ZipExtractor.h"
#include "utility/log/logger.h"
#include "utility/system/process.h"
#include "utility/system/ufile.h"
#include "utility/system/ustring.h"
#include "zip/ZipArchive.h"

using utility::logger;
using utility::ufile;

namespace {

// More than any game's APKs and OBB files together; a bundle that claims to
// unpack to more is a zip bomb, not a game.
const uint64_t kMaxUnpackedBytes = 4ull * 1024 * 1024 * 1024;
// Checked before the manifest is extracted, because its whole text is held in memory.
const uint32_t kMaxManifestBytes = 1024 * 1024;
// OBB files run to gigabytes.
const DWORD kUnzipTimeoutMs = 10 * 60 * 1000;

// Ignores case, so "GAME.XAPK" matches L".xapk".
bool endsWith(const std::wstring& text, const wchar_t* tail) {
    size_t n = wcslen(tail);
    return text.size() >= n && _wcsicmp(text.c_str() + text.size() - n, tail) == 0;
}

// A missing member, or one of another type, gives an empty string; callers leave it to readMembers
// to refuse an empty name.
std::wstring stringMember(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject())
        return std::wstring();
    rapidjson::Value::ConstMemberIterator it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsString())
        return std::wstring();
    return utility::ustring::utf8ToWString(std::string(it->value.GetString(), it->value.GetStringLength()));
}

// The value passed in must be an object, since FindMember requires one; readManifest checks that
// first.
const rapidjson::Value* arrayMember(const rapidjson::Value& object, const char* name) {
    rapidjson::Value::ConstMemberIterator it = object.FindMember(name);
    return it != object.MemberEnd() && it->value.IsArray() ? &it->value : nullptr;
}

// xapk: the APKs and OBB files manifest.json names; the base is the split
// with id "base", or "<package_name>.apk" in bundles without splits.
bool readManifest(zpzip::ZipArchive& zip, std::vector<std::wstring>& apks, std::vector<std::wstring>& obbs) {
    const zpzip::ZipEntry* entry = zip.find(L"manifest.json");
    std::string text;
    rapidjson::Document doc;
    // The order matters: the entry must exist and be small enough before it is extracted, and only
    // extracted text is parsed.
    if (!entry || entry->size > kMaxManifestBytes || !zip.extract(*entry, text) || !parseJsonReply(doc, text) ||
        !doc.IsObject()) {
        logger::doLog(logger::kError, L"bundle has no readable manifest.json");
        return false;
    }
    if (const rapidjson::Value* splits = arrayMember(doc, "split_apks")) {
        bool base = false;
        for (const rapidjson::Value& split : splits->GetArray()) {
            std::wstring file = stringMember(split, "file");
            // The base goes to the front wherever it is listed: splits "en.apk" and then the base
            // "main.apk" give "main.apk", "en.apk". A second split with the id "base" is simply
            // appended.
            if (!base && stringMember(split, "id") == L"base") {
                apks.insert(apks.begin(), file);
                base = true;
            } else {
                apks.push_back(file);
            }
        }
        if (!base) {
            logger::doLog(logger::kError, L"bundle manifest names no base APK");
            return false;
        }
    } else {
        // Without a package_name this is just ".apk", which readMembers then looks up in the
        // archive like any other name.
        apks.push_back(stringMember(doc, "package_name") + L".apk");
    }
    if (const rapidjson::Value* expansions = arrayMember(doc, "expansions")) {
        for (const rapidjson::Value& expansion : expansions->GetArray())
            obbs.push_back(stringMember(expansion, "file"));
    }
    return true;
}

// apks / apkm: "base.apk" and the split APKs beside it.
bool readTopLevelApks(const zpzip::ZipArchive& zip, std::vector<std::wstring>& apks) {
    for (const zpzip::ZipEntry& entry : zip.entries()) {
        // APKs in subfolders are not part of the set, so "splits/en.apk" is passed over.
        if (entry.name.find_first_of(L"/\\") != std::wstring::npos || !endsWith(entry.name, L".apk"))
            continue;
        if (_wcsicmp(entry.name.c_str(), L"base.apk") == 0)
            apks.insert(apks.begin(), entry.name);
        else
            apks.push_back(entry.name);
    }
    // The loop puts base.apk in front, so looking at the first element is enough.
    if (apks.empty() || _wcsicmp(apks[0].c_str(), L"base.apk") != 0) {
        logger::doLog(logger::kError, L"bundle has no base.apk");
        return false;
    }
    return true;
}

}  // namespace

bool ApkBundle::isBundlePath(const std::wstring& path) {
    return endsWith(path, L".xapk") || endsWith(path, L".apks") || endsWith(path, L".apkm");
}

std::wstring ApkBundle::scratchFolder() {
    // Each thread gets its own folder, because unpack deletes an existing one and could otherwise
    // remove files another thread is using.
    return ufile::applicationDir() + L"apk\\bundle-" + std::to_wstring(GetCurrentThreadId());
}

bool ApkBundle::readMembers(const std::wstring& bundlePath) {
    // Cleared first, so a reused object does not mix in the members of an earlier bundle.
    apks_.clear();
    obbs_.clear();
    zpzip::ZipArchive zip;
    if (!zip.openFile(bundlePath)) {
        logger::doLog(logger::kError, L"bundle %s unreadable: %s", bundlePath.c_str(), zip.error().c_str());
        return false;
    }
    uint64_t total = 0;
    for (const zpzip::ZipEntry& entry : zip.entries()) {
        std::wstring relative;
        // Every entry is checked, even those that will not be unpacked; the converted path itself
        // is not used.
        if (!ZipExtractor::safeRelativePath(entry.name, relative)) {
            logger::doLog(logger::kError, L"bundle refused: entry %s", entry.name.c_str());
            return false;
        }
        total += entry.size;
    }
    // The total comes from the sizes in the archive's directory, so a large bundle is refused
    // before anything is written. Exactly 4 GB still passes.
    if (total > kMaxUnpackedBytes) {
        logger::doLog(logger::kError, L"bundle refused: it unpacks to %I64u bytes", total);
        return false;
    }
    // Only the xapk form can fill obbs_; for the others it stays empty.
    bool read = endsWith(bundlePath, L".xapk") ? readManifest(zip, apks_, obbs_) : readTopLevelApks(zip, apks_);
    if (!read)
        return false;
    // Members reach the unzip tool's and adb's command lines: plain relative
    // names of entries this bundle holds, nothing else.
    for (const std::vector<std::wstring>* members : {&apks_, &obbs_}) {
        for (const std::wstring& member : *members) {
            if (!androidnames::isSafeEntryPath(member) || !zip.find(member)) {
                logger::doLog(logger::kError, L"bundle refused: member %s", member.c_str());
                return false;
            }
        }
    }
    return true;
}

bool ApkBundle::unpack(const std::wstring& bundlePath, const std::wstring& folder, bool withObbs) {
    // Set before the checks, so paths means something only after a call that returned true.
    folder_ = folder;
    if (!androidnames::isQuotablePath(bundlePath) || !androidnames::isQuotablePath(folder) ||
        !readMembers(bundlePath))
        return false;
    // Dropped after readMembers, so a bad OBB name refuses the bundle even when OBB files are not
    // wanted.
    if (!withObbs)
        obbs_.clear();
    // Clears leftovers of an earlier bundle, which could otherwise be taken for files of this one.
    // A refused bundle never gets this far and leaves the folder as it was.
    if (ufile::pathFileExist(folder))
        ufile::removeDir(folder);
    // For bundle "C:\g.apks" with the single member "base.apk" and folder "D:\t", the parameters
    // become: -q -o "C:\g.apks" "base.apk" -d "D:\t". The checks above keep each value within its
    // quotes.
    std::wstring params = L"-q -o \"" + bundlePath + L"\"";
    for (const std::vector<std::wstring>* members : {&apks_, &obbs_}) {
        for (const std::wstring& member : *members)
            params += L" \"" + member + L"\"";
    }
    params += L" -d \"" + folder + L"\"";
    // Starts as a failure value, so the log does not show 0 if the tool never ran.
    int exitCode = -1;
    if (!utility::process::execute(ufile::applicationDir() + L"zpunzip.exe", params, false, kUnzipTimeoutMs,
                                   exitCode) ||
        exitCode != 0) {
        logger::doLog(logger::kError, L"bundle %s not unpacked, exit code %d, error Code:%d", bundlePath.c_str(),
                      exitCode, static_cast<int>(GetLastError()));
        return false;
    }
    return true;
}

std::vector<std::wstring> ApkBundle::paths(const std::vector<std::wstring>& entries) const {
    std::vector<std::wstring> result;
    // Copied on purpose, since the separators are changed in place. With folder "D:\t",
    // "obb/main.obb" becomes "D:\t\obb\main.obb", and the order is kept, so a base APK listed
    // first stays first.
    for (std::wstring entry : entries) {
        for (wchar_t& c : entry) {
            if (c == L'/')
                c = L'\\';
        }
        result.push_back(folder_ + L"\\" + entry);
    }
    return result;
}
