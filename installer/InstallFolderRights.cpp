#include "installer/InstallFolderRights.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

#include <vector>

#include "utility/log/logger.h"
#include "utility/system/ufile.h"

using utility::logger;

namespace installrights {

const wchar_t kInstallFolderRights[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";
const wchar_t kDataFolderRights[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1301bf;;;BU)";

namespace {

const wchar_t* const kDataFolders[] = {L"apk", L"imagecache"};

// A security descriptor made from SDDL, freed at the end of its scope.
class Rights {
public:
    explicit Rights(const wchar_t* sddl) {
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor_, nullptr))
            logger::doLog(logger::kError, L"install rights: bad descriptor, error %d", static_cast<int>(GetLastError()));
    }
    ~Rights() { LocalFree(descriptor_); }
    Rights(const Rights&) = delete;
    Rights& operator=(const Rights&) = delete;

    SECURITY_ATTRIBUTES attributes() const { return SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), descriptor_, FALSE}; }
    PACL dacl() const {
        BOOL present = FALSE, defaulted = FALSE;
        PACL acl = nullptr;
        if (!descriptor_ || !GetSecurityDescriptorDacl(descriptor_, &present, &acl, &defaulted))
            return nullptr;
        return acl;
    }

private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
};

bool isFolder(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool isInside(const std::wstring& folder, const std::wstring& parent) {
    return !parent.empty() && folder.size() > parent.size() && folder[parent.size()] == L'\\' &&
           CompareStringOrdinal(folder.c_str(), static_cast<int>(parent.size()), parent.c_str(),
                                static_cast<int>(parent.size()), TRUE) == CSTR_EQUAL;
}

bool inProgramFiles(const std::wstring& folder) {
    for (int id : {CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86}) {
        wchar_t path[MAX_PATH] = {};
        if (SUCCEEDED(SHGetFolderPathW(nullptr, id, nullptr, SHGFP_TYPE_CURRENT, path)) && isInside(folder, path))
            return true;
    }
    return false;
}

// Creates the folder with the rights, or gives an existing folder the rights
// when replace is set; a link in place of a folder is refused either way.
bool secureFolder(const std::wstring& folder, const Rights& rights, bool replace) {
    SECURITY_ATTRIBUTES attributes = rights.attributes();
    if (CreateDirectoryW(folder.c_str(), &attributes))
        return true;
    const DWORD error = GetLastError();
    const DWORD found = GetFileAttributesW(folder.c_str());
    if (error != ERROR_ALREADY_EXISTS || !isFolder(found)) {
        logger::doLog(logger::kError, L"install rights: cannot create %s, error %d", folder.c_str(),
                      static_cast<int>(error));
        return false;
    }
    if (found & FILE_ATTRIBUTE_REPARSE_POINT) {
        logger::doLog(logger::kError, L"install rights: %s is a link", folder.c_str());
        return false;
    }
    if (!replace)
        return true;
    const DWORD result = SetNamedSecurityInfoW(const_cast<wchar_t*>(folder.c_str()), SE_FILE_OBJECT,
                                               DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                               nullptr, nullptr, rights.dacl(), nullptr);
    if (result != ERROR_SUCCESS) {
        logger::doLog(logger::kError, L"install rights: cannot secure %s, error %d", folder.c_str(),
                      static_cast<int>(result));
        return false;
    }
    return true;
}

}  // namespace

bool prepareInstallFolder(const std::wstring& folder) {
    std::wstring target = folder;
    while (!target.empty() && (target.back() == L'\\' || target.back() == L'/'))
        target.pop_back();
    // The folders still missing on the way down from the first existing one.
    std::vector<std::wstring> missing;
    for (std::wstring path = target; !path.empty() && !isFolder(GetFileAttributesW(path.c_str()));) {
        missing.push_back(path);
        const std::wstring parent = utility::ufile::parentDir(path);
        if (parent.size() < 3)  // "X:\" exists or nothing does
            break;
        path = parent.substr(0, parent.size() - 1);
    }
    const Rights installRights(kInstallFolderRights);
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (!secureFolder(*it, installRights, false))
            return false;
    }
    if (missing.empty() && !secureFolder(target, installRights, !inProgramFiles(target)))
        return false;
    const Rights dataRights(kDataFolderRights);
    for (const wchar_t* name : kDataFolders) {
        if (!secureFolder(target + L"\\" + name, dataRights, true))
            return false;
    }
    return true;
}

}  // namespace installrights
