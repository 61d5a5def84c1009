/*
 * Sets up the access rights of the install folder in two steps. prepareInstallFolder creates the
 * folder, or restricts an existing one outside program files, before it is filled; openUserEntries
 * later adds the few files and folders that users may change. Both turn SDDL text into a
 * descriptor through Rights, which is applied at creation or, for an existing entry, by setRights
 * on an open handle. A create or change that fails is logged and ends the step with false, leaving
 * what was done before it in place.
 */
#include "installer/InstallFolderRights.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

#include <string_view>
#include <vector>

#include "utility/log/logger.h"
#include "utility/system/ScopedWin.h"
#include "utility/system/ufile.h"

using utility::logger;

namespace installrights {

// P blocks inheritance from the parent, so looser entries of a drive root don't reach the folder;
// OICI hands each entry on to the files and folders inside.
const wchar_t kInstallFolderRights[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";
// Read, write, run and delete: no change of rights or owner.
const wchar_t kUserFileRights[] = L"D:(A;;0x1301bf;;;BU)";
const wchar_t kUserFolderRights[] = L"D:(A;OICI;0x1301bf;;;BU)";

const wchar_t* const kUserFiles[3] = {L"gamelist.xml", L"packagelist.xml", L"setting.ini"};
const wchar_t* const kUserFolders[2] = {L"apk", L"imagecache"};

namespace {

// What a missing writable file starts as: a list loads as an empty list.
std::string_view firstContent(const wchar_t* name) {
    // The views point at string literals, so they stay valid after the return. A name that is not
    // a list, such as setting.ini, gets empty content.
    if (wcscmp(name, L"gamelist.xml") == 0)
        return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<games />\r\n";
    if (wcscmp(name, L"packagelist.xml") == 0)
        return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<packages />\r\n";
    return {};
}

// A security descriptor made from SDDL, freed at the end of its scope.
class Rights {
public:
    explicit Rights(const wchar_t* sddl) {
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, descriptor_.receive(),
                                                                  nullptr))
            logger::doLog(logger::kError, L"install rights: bad descriptor, error %d", static_cast<int>(GetLastError()));
    }

    // The result points into descriptor_, so it is usable only while this object lives; the same
    // goes for the ACL from dacl().
    SECURITY_ATTRIBUTES attributes() const { return SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), descriptor_.get(), FALSE}; }
    PACL dacl() const {
        BOOL present = FALSE, defaulted = FALSE;
        PACL acl = nullptr;
        if (!descriptor_ || !GetSecurityDescriptorDacl(descriptor_.get(), &present, &acl, &defaulted))
            return nullptr;
        return acl;
    }

private:
    utility::ScopedLocal<PSECURITY_DESCRIPTOR> descriptor_;
};

bool isFolder(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool isInside(const std::wstring& folder, const std::wstring& parent) {
    // The character after the parent's length must be a separator: C:\Program Files has 16
    // characters, so C:\Program Files\X passes at index 16 and C:\Program Files Old doesn't. The
    // size test keeps that index in range and excludes the parent itself; the comparison ignores
    // letter case.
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

// Gives the entry itself (never what a link names) the rights, protected from
// the parent's or added to them. Refused for a link, for an entry of the
// other kind, and for a file with other names: a hard link could hand users
// a file of the system.
bool setRights(const std::wstring& path, bool folder, const Rights& rights, bool protect) {
    // Backup semantics are required to open a folder at all, and the reparse flag opens a link
    // itself. The checks and the change use this one handle, so the entry checked is the entry
    // changed, even if its name comes to mean another one meanwhile.
    utility::ScopedHandle entry(CreateFileW(path.c_str(), READ_CONTROL | WRITE_DAC,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                            nullptr));
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!entry || !GetFileInformationByHandle(entry.get(), &info)) {
        logger::doLog(logger::kError, L"install rights: cannot open %s, error %d", path.c_str(),
                      static_cast<int>(GetLastError()));
        return false;
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || isFolder(info.dwFileAttributes) != folder ||
        (!folder && info.nNumberOfLinks > 1)) {
        logger::doLog(logger::kError, L"install rights: %s is a link or not a %s", path.c_str(),
                      folder ? L"folder" : L"file");
        return false;
    }
    // Protected drops what the parent would pass down and leaves just the given entries.
    // Unprotected keeps the inherited entries beside the given ones, which is how a user file
    // keeps the administrators' access.
    const SECURITY_INFORMATION what =
        DACL_SECURITY_INFORMATION | (protect ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION);
    const DWORD result = SetSecurityInfo(entry.get(), SE_FILE_OBJECT, what, nullptr, nullptr, rights.dacl(), nullptr);
    if (result != ERROR_SUCCESS) {
        logger::doLog(logger::kError, L"install rights: cannot secure %s, error %d", path.c_str(),
                      static_cast<int>(result));
        return false;
    }
    return true;
}

// Creates the folder with the rights, or gives an existing folder the rights
// when replace is set.
bool secureFolder(const std::wstring& folder, const Rights& rights, bool replace) {
    // A new folder has these rights from the moment it exists, with no interval under the
    // parent's.
    SECURITY_ATTRIBUTES attributes = rights.attributes();
    if (CreateDirectoryW(folder.c_str(), &attributes))
        return true;
    const DWORD error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS) {
        logger::doLog(logger::kError, L"install rights: cannot create %s, error %d", folder.c_str(),
                      static_cast<int>(error));
        return false;
    }
    return !replace || setRights(folder, true, rights, true);
}

// Creates the file with its first content unless it exists.
bool makeFile(const std::wstring& path, std::string_view content) {
    // CREATE_NEW fails instead of overwriting, so lists and settings from an earlier installation
    // survive; ERROR_FILE_EXISTS below therefore counts as success.
    utility::ScopedHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                           nullptr));
    DWORD written = 0;
    if (file && WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr))
        return true;
    const DWORD error = GetLastError();
    if (!file && error == ERROR_FILE_EXISTS)
        return true;
    logger::doLog(logger::kError, L"install rights: cannot make %s, error %d", path.c_str(), static_cast<int>(error));
    return false;
}

std::wstring withoutSeparator(std::wstring folder) {
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/'))
        folder.pop_back();
    return folder;
}

}  // namespace

bool prepareInstallFolder(const std::wstring& folder) {
    const std::wstring target = withoutSeparator(folder);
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
    // Runs backwards, since a folder can be created only once its parent exists: D:\A first, then
    // D:\A\B.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (!secureFolder(*it, installRights, false))
            return false;
    }
    // If anything was missing, the target itself was among it and is done. Otherwise it exists
    // already, and its rights are replaced unless it lies in program files.
    return !missing.empty() || secureFolder(target, installRights, !inProgramFiles(target));
}

bool openUserEntries(const std::wstring& folder) {
    const std::wstring target = withoutSeparator(folder) + L"\\";
    const Rights fileRights(kUserFileRights);
    for (const wchar_t* name : kUserFiles) {
        // setRights opens existing entries only, so makeFile must come first. The rights go on
        // without protection, so what the file inherits from the folder still applies.
        if (!makeFile(target + name, firstContent(name)) || !setRights(target + name, false, fileRights, false))
            return false;
    }
    const Rights folderRights(kUserFolderRights);
    for (const wchar_t* name : kUserFolders) {
        if (!CreateDirectoryW((target + name).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            logger::doLog(logger::kError, L"install rights: cannot create %s, error %d", (target + name).c_str(),
                          static_cast<int>(GetLastError()));
            return false;
        }
        if (!setRights(target + name, true, folderRights, false))
            return false;
    }
    return true;
}

}  // namespace installrights
