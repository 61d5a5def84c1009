/*
 * Loads a list file with fallbacks and rewrites it whole. Loading tries the list, then the copy
 * left in the spare folder, then whatever can be salvaged. keepDamaged_ carries the outcome over
 * to save, which writes nothing until the damaged file has been copied aside. Saving goes through
 * an atomic file, or in place when that is refused.
 */
#include "utility/xml/XmlListFile.h"

#include <windows.h>

#include "utility/log/logger.h"
#include "utility/system/ufile.h"
#include "utility/system/atomicfile.h"
#include "utility/xml/XmlDocument.h"
#include "utility/xml/XmlWriter.h"

namespace utility {

namespace {

std::wstring fileName(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

bool writeList(atomicfile& file, const std::function<void(XmlWriter&)>& write) {
    XmlWriter writer(file);
    writer.declaration();
    write(writer);
    writer.flush();
    return file.commit();
}

}  // namespace

// The other paths are built from path_, since path has been moved from, so path_ must stay
// declared before them. With "C:\a\list.xml" and spare folder "D:\s\", savingPath_ is
// "D:\s\list.xml.saving".
XmlListFile::XmlListFile(std::wstring path, std::wstring name, const std::wstring& spareFolder)
    : path_(std::move(path)),
      damagedPath_(path_ + L".damaged"),
      spareDamagedPath_(spareFolder + fileName(path_) + L".damaged"),
      savingPath_(spareFolder + fileName(path_) + L".saving"),
      name_(std::move(name)) {}

XmlElement* XmlListFile::load(XmlDocument& doc) {
    bool loaded = doc.loadFromFile(path_);
    if (!loaded) {
        DWORD error = GetLastError();
        logger::doLog(logger::kError, L"load %s error = %d", name_.c_str(), static_cast<int>(error));
        // A missing list does not set keepDamaged_, so a first save can create the file.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return nullptr;
        keepDamaged_ = true;
    } else if (doc.replacedBytes()) {
        // Text that is not UTF-8 reads as "?": saving it would lose the names.
        logger::doLog(logger::kError, L"%s holds text that is not UTF-8", name_.c_str());
        keepDamaged_ = true;
    }
    if (keepDamaged_ && recover(doc)) {
        keepDamaged_ = false;
        return doc.rootElement();
    }
    if (!keepDamagedCopy() || (!loaded && !doc.salvageFromFile(path_)))
        return nullptr;
    return doc.rootElement();
}

// A list that does not load whole while the copy of a rewrite in place
// does was left half written: the copy holds the whole list.
bool XmlListFile::recover(XmlDocument& doc) {
    if (!ufile::pathFileExist(savingPath_))
        return false;
    // A scratch document tests the copy first, so a copy that is itself damaged leaves doc's tree
    // alone.
    XmlDocument saving;
    if (!saving.loadFromFile(savingPath_) || saving.replacedBytes() || !doc.loadFromFile(savingPath_))
        return false;
    logger::doLog(logger::kError, L"%s recovered from %s", name_.c_str(), savingPath_.c_str());
    return true;
}

bool XmlListFile::keepDamagedCopy() {
    if (!keepDamaged_)
        return true;
    if (ufile::pathFileExist(path_)) {
        const std::wstring* kept = &damagedPath_;
        bool copied = ufile::copyFile(path_, *kept, false);
        // Only a denied copy is tried again in the spare folder. After any other failure the flag
        // stays set, so the save is refused and the next one tries again.
        if (!copied && GetLastError() == ERROR_ACCESS_DENIED) {
            kept = &spareDamagedPath_;
            copied = ufile::copyFile(path_, *kept, false);
        }
        if (!copied) {
            logger::doLog(logger::kError, L"keep damaged %s failed, error = %d", name_.c_str(),
                          static_cast<int>(GetLastError()));
            return false;
        }
        logger::doLog(logger::kError, L"damaged %s kept as %s", name_.c_str(), kept->c_str());
    }
    keepDamaged_ = false;
    return true;
}

bool XmlListFile::save(const std::function<void(XmlWriter&)>& write) {
    if (!keepDamagedCopy())
        return false;
    bool saved = false;
    {
        atomicfile file(path_);
        saved = file.refused() ? saveInPlace(write) : writeList(file, write);
    }
    // Kept after a failed save, since recover may need it; after a success it must not outlive the
    // list it matches.
    if (saved)
        DeleteFileW(savingPath_.c_str());
    return saved;
}

// The folder takes no new file but the list may be changed: the new list
// goes whole to the spare folder first, then over the list in place.
bool XmlListFile::saveInPlace(const std::function<void(XmlWriter&)>& write) {
    logger::doLog(logger::kPerf, L"%s rewritten in place, a copy first to %s", name_.c_str(), savingPath_.c_str());
    // The list is not opened until this copy is committed, so a failure here leaves it untouched.
    // write runs twice on this path and must produce the same list both times.
    atomicfile saving(savingPath_);
    if (!writeList(saving, write))
        return false;
    atomicfile list(path_, atomicfile::kInPlace);
    return writeList(list, write);
}

}  // namespace utility
