#include "utility/xml/XmlListFile.h"

#include <windows.h>

#include "utility/log/logger.h"
#include "utility/system/ufile.h"
#include "utility/system/atomicfile.h"
#include "utility/xml/XmlDocument.h"
#include "utility/xml/XmlWriter.h"

namespace utility {

XmlListFile::XmlListFile(std::wstring path, std::wstring name)
    : path_(std::move(path)), damagedPath_(path_ + L".damaged"), name_(std::move(name)) {}

XmlElement* XmlListFile::load(XmlDocument& doc) {
    bool loaded = doc.loadFromFile(path_);
    if (!loaded) {
        DWORD error = GetLastError();
        logger::doLog(logger::kError, L"load %s error = %d", name_.c_str(), static_cast<int>(error));
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return nullptr;
        keepDamaged_ = true;
    } else if (doc.replacedBytes()) {
        // Text that is not UTF-8 reads as "?": saving it would lose the names.
        logger::doLog(logger::kError, L"%s holds text that is not UTF-8", name_.c_str());
        keepDamaged_ = true;
    }
    if (!keepDamagedCopy() || (!loaded && !doc.salvageFromFile(path_)))
        return nullptr;
    return doc.rootElement();
}

bool XmlListFile::keepDamagedCopy() {
    if (!keepDamaged_)
        return true;
    if (ufile::pathFileExist(path_)) {
        if (!ufile::copyFile(path_, damagedPath_, false)) {
            logger::doLog(logger::kError, L"keep damaged %s failed, error = %d", name_.c_str(),
                          static_cast<int>(GetLastError()));
            return false;
        }
        logger::doLog(logger::kError, L"damaged %s kept as %s", name_.c_str(), damagedPath_.c_str());
    }
    keepDamaged_ = false;
    return true;
}

bool XmlListFile::save(const std::function<void(XmlWriter&)>& write) {
    if (!keepDamagedCopy())
        return false;
    atomicfile file(path_);
    XmlWriter writer(file);
    writer.declaration();
    write(writer);
    writer.flush();
    return file.commit();
}

}  // namespace utility
