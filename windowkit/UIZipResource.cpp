/*
 * Serves skin files out of a zip archive held in memory, once Register has made Open the archive
 * opener of CResourceManager.
 */
#include "windowkit/UIZipResource.h"

#include "utility/log/logger.h"

using utility::logger;

namespace windowkit {

std::unique_ptr<IResourceSource> CZipResource::Open(const std::string& bytes) {
    std::unique_ptr<CZipResource> source(new CZipResource(bytes));
    // Opened on the member, not the parameter: the archive keeps this pointer, and the caller's
    // string may be gone by the first readFile.
    if (!source->m_archive.openMemory(source->m_bytes.data(), source->m_bytes.size())) {
        logger::doLog(logger::kError, L"skin archive not readable: %s", source->m_archive.error().c_str());
        return nullptr;
    }
    return source;
}

void CZipResource::Register() {
    CResourceManager::SetArchiveOpener(&CZipResource::Open);
}

bool CZipResource::readFile(const std::wstring& relativePath, std::string& bytes) {
    const zpzip::ZipEntry* entry = m_archive.find(relativePath);
    // A directory entry counts as missing, as it is no file.
    if (!entry || entry->isDirectory()) {
        logger::doLog(logger::kError, L"skin archive has no %s", relativePath.c_str());
        return false;
    }
    if (!m_archive.extract(*entry, bytes)) {
        logger::doLog(logger::kError, L"skin file %s not extracted: %s", relativePath.c_str(), m_archive.error().c_str());
        return false;
    }
    return true;
}

}  // namespace windowkit
