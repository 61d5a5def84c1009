#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

namespace windowkit {

// Where layouts and pictures come from. Paths are relative to the skin root;
// "/" and "\" are the same separator and letter case does not matter.
class IResourceSource {
public:
    virtual ~IResourceSource() = default;
    virtual bool readFile(const std::wstring& relativePath, std::string& bytes) = 0;
};

// Skin files in a folder of the file system.
class CFolderResource : public IResourceSource {
public:
    explicit CFolderResource(const std::wstring& folder);
    bool readFile(const std::wstring& relativePath, std::string& bytes) override;

private:
    std::wstring m_folder;  // with a trailing backslash
};

// The process-wide skin: a resource folder, or an archive stored as a
// resource of the executable once a window asks for it.
class CResourceManager {
public:
    // Makes an archive source from the archive's bytes; null when the bytes
    // are no readable archive. The zip reader registers itself here.
    using ArchiveOpener = std::function<std::unique_ptr<IResourceSource>(const std::string& bytes)>;

    static void SetInstance(HINSTANCE instance);
    static HINSTANCE GetInstance();
    // Folder used while no archive is loaded, with a trailing backslash.
    static void SetResourcePath(const std::wstring& folder);
    static const std::wstring& GetResourcePath();
    static void SetArchiveOpener(ArchiveOpener opener);
    // Replaces the active source (null goes back to the folder).
    static void SetSource(std::unique_ptr<IResourceSource> source);
    static bool HasArchive();
    // Loads the archive from the resource (id, type) of the instance once;
    // answers whether an archive is active afterwards.
    // Makes the archive in bytes the active source.
    static bool OpenArchive(const std::string& bytes);
    static bool LoadArchiveResource(const wchar_t* id, const wchar_t* type);
    static bool ReadFile(const std::wstring& relativePath, std::string& bytes);

    // "a\\b/./c" -> "a/b/c" without a leading separator.
    static std::wstring NormalizePath(const std::wstring& path);
};

}  // namespace windowkit
