/*
 * Finds the bytes of skin files, either in an archive or in a folder on disk. One process-wide
 * state holds the module, the folder, the function that opens archives and the open archive, if
 * there is one. The opener has to be set before an archive can be loaded from a resource or from
 * memory, while SetSource installs a ready source without it. Once an archive is present, reads go
 * to it alone; otherwise they go to the folder.
 */
#include "windowkit/UIResource.h"

#include "utility/log/logger.h"

using utility::logger;

namespace windowkit {

namespace {

struct ResourceState {
    HINSTANCE instance = nullptr;
    std::wstring folder;
    CResourceManager::ArchiveOpener opener;
    std::unique_ptr<IResourceSource> archive;
};

ResourceState& state() {
    static ResourceState s;
    return s;
}

}  // namespace

CFolderResource::CFolderResource(const std::wstring& folder) : m_folder(folder) {
    // The separator lets paths be appended directly. An empty folder stays empty, so paths then
    // resolve against the current directory.
    if (!m_folder.empty() && m_folder.back() != L'\\' && m_folder.back() != L'/')
        m_folder += L'\\';
}

bool CFolderResource::readFile(const std::wstring& relativePath, std::string& bytes) {
    std::wstring path = m_folder + CResourceManager::NormalizePath(relativePath);
    // NormalizePath joins with forward slashes, so they are turned back here, along with those in
    // the folder itself.
    for (auto& c : path) {
        if (c == L'/')
            c = L'\\';
    }
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        logger::doLog(logger::kError, L"skin file %s not opened, error %u", path.c_str(), GetLastError());
        return false;
    }
    LARGE_INTEGER size{};
    // Files of 64 MB or more are refused, which also keeps the size within the 32-bit count that
    // ReadFile takes.
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart < 64 * 1024 * 1024;
    if (ok) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        // An empty file succeeds without a read, and a short read counts as failure.
        ok = bytes.empty() || (ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr) &&
                               read == bytes.size());
        if (!ok)
            logger::doLog(logger::kError, L"skin file %s not read, error %u", path.c_str(), GetLastError());
    }
    CloseHandle(file);
    return ok;
}

void CResourceManager::SetInstance(HINSTANCE instance) { state().instance = instance; }

HINSTANCE CResourceManager::GetInstance() {
    // Without a module set, resources come from the executable of the process.
    return state().instance ? state().instance : GetModuleHandleW(nullptr);
}

void CResourceManager::SetResourcePath(const std::wstring& folder) {
    state().folder = folder;
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/')
        state().folder += L'\\';
}

const std::wstring& CResourceManager::GetResourcePath() { return state().folder; }

void CResourceManager::SetArchiveOpener(ArchiveOpener opener) { state().opener = std::move(opener); }

void CResourceManager::SetSource(std::unique_ptr<IResourceSource> source) { state().archive = std::move(source); }

bool CResourceManager::HasArchive() { return state().archive != nullptr; }

bool CResourceManager::LoadArchiveResource(const wchar_t* id, const wchar_t* type) {
    ResourceState& s = state();
    // An archive that is already open is kept, so repeated calls are cheap and do not replace it.
    if (s.archive)
        return true;
    if (!s.opener) {
        logger::doLog(logger::kError, L"no archive reader for the skin resource, using the folder %s", s.folder.c_str());
        return false;
    }
    HINSTANCE instance = GetInstance();
    HRSRC info = FindResourceW(instance, id, type);
    HGLOBAL global = info ? LoadResource(instance, info) : nullptr;
    const void* data = global ? LockResource(global) : nullptr;
    if (!data) {
        logger::doLog(logger::kError, L"skin resource not found, error %u", GetLastError());
        return false;
    }
    // The size is passed explicitly because archive bytes may contain zeros.
    return OpenArchive(std::string(static_cast<const char*>(data), SizeofResource(instance, info)));
}

bool CResourceManager::OpenArchive(const std::string& bytes) {
    ResourceState& s = state();
    if (!s.opener) {
        logger::doLog(logger::kError, L"no archive reader for the skin, using the folder %s", s.folder.c_str());
        return false;
    }
    // The result replaces any earlier archive even when opening fails; reads then fall back to the
    // folder.
    s.archive = s.opener(bytes);
    if (!s.archive)
        logger::doLog(logger::kError, L"skin is no readable archive");
    return s.archive != nullptr;
}

bool CResourceManager::ReadFile(const std::wstring& relativePath, std::string& bytes) {
    ResourceState& s = state();
    // A file that the archive cannot supply is not looked for in the folder.
    if (s.archive)
        return s.archive->readFile(NormalizePath(relativePath), bytes);
    return CFolderResource(s.folder).readFile(relativePath, bytes);
}

// Splits at both kinds of slash and joins the pieces with "/", dropping empty and "." pieces, so
// "\skin\.\img//a.png" becomes "skin/img/a.png". Letter case is kept.
std::wstring CResourceManager::NormalizePath(const std::wstring& path) {
    std::wstring out;
    size_t i = 0;
    while (i < path.size()) {
        size_t end = path.find_first_of(L"/\\", i);
        if (end == std::wstring::npos)
            end = path.size();
        const std::wstring piece = path.substr(i, end - i);
        if (!piece.empty() && piece != L".") {
            if (!out.empty())
                out += L'/';
            out += piece;
        }
        i = end + 1;
    }
    return out;
}

}  // namespace windowkit
