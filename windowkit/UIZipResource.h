#pragma once

#include "windowkit/UIResource.h"

#include "zip/ZipArchive.h"

#include <string>

namespace windowkit {

// A skin archive read from memory with the zip reader. Keeps its own copy of
// the bytes, which the reader reads in place.
class CZipResource : public IResourceSource {
public:
    // Answers null when the bytes are no readable zip archive.
    static std::unique_ptr<IResourceSource> Open(const std::string& bytes);
    // Makes zip archives the kit's archive format.
    static void Register();

    bool readFile(const std::wstring& relativePath, std::string& bytes) override;

private:
    explicit CZipResource(const std::string& bytes) : m_bytes(bytes) {}

    std::string m_bytes;
    zpzip::ZipArchive m_archive;
};

}  // namespace windowkit
