#include "uninstaller/UninstallWorker.h"

#include <windows.h>
#include <objbase.h>
#include <sddl.h>
#include <shlobj.h>

#include <vector>

#include "uninstaller/InstallFolderCheck.h"
#include "uninstaller/UninstallLog.h"
#include "utility/system/ScopedWin.h"
#include "utility/system/ufile.h"

namespace {

const wchar_t kProgramName[] = L"zpmkuninst.exe";
const size_t kParameterChars = 4096;

std::wstring ownProgramPath() {
    wchar_t path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::wstring(path, n);
}

std::wstring newGuidText() {
    GUID guid{};
    if (FAILED(CoCreateGuid(&guid)))
        guid = GUID{};
    wchar_t text[40] = {};
    StringFromGUID2(guid, text, 40);
    return text;
}

std::wstring systemFolder() {
    wchar_t system[MAX_PATH] = {};
    const UINT n = GetSystemDirectoryW(system, MAX_PATH);
    return std::wstring(system, n < MAX_PATH ? n : 0);
}

bool sameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

// Writes this program into a new file at path through a handle of our own
// and answers the identity of the file written.
bool writeOwnCopy(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& identity) {
    utility::ScopedHandle source(CreateFileW(ownProgramPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    utility::ScopedHandle target(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!source || !target)
        return false;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        DWORD read = 0, written = 0;
        if (!ReadFile(source.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr))
            return false;
        if (read == 0)
            break;
        if (!WriteFile(target.get(), buffer.data(), read, &written, nullptr) || written != read)
            return false;
    }
    return GetFileInformationByHandle(target.get(), &identity) != FALSE;
}

}  // namespace

// The staged copy runs elevated: its folder is writable by SYSTEM and the
// administrators only, so the user's ordinary processes cannot put another
// program in its place. The owner-rights entry takes the owner's implicit
// right to change these rights away. Protected: nothing is inherited.
const wchar_t UninstallWorker::kStagingFolderRights[] =
    L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;S-1-3-4)(A;OICI;0x1200a9;;;AU)";

bool UninstallWorker::createStagingFolder(const std::wstring& path) {
    utility::ScopedLocal<PSECURITY_DESCRIPTOR> descriptor;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kStagingFolderRights, SDDL_REVISION_1,
                                                              descriptor.receive(), nullptr))
        return false;
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor.get(), FALSE};
    // A folder that exists already was not made by us: refuse it.
    const bool created = CreateDirectoryW(path.c_str(), &attributes) != FALSE;
    const DWORD error = GetLastError();
    descriptor.reset();
    SetLastError(error);
    return created;
}

void UninstallWorker::setInstallDir(const std::wstring& path) {
    uninstlog::log(L"uninstall path = %s", path.c_str());
    installDir_ = path;
    if (installDir_.empty() || installDir_.back() != L'\\')
        installDir_ += L'\\';
}

void UninstallWorker::clearNotify() {
    cleaner_.setNotify(nullptr);
    check_.setNotify(nullptr);
}

// Below the program-files folder, where ordinary users can neither write nor
// rename: the copy started from there runs elevated.
std::wstring UninstallWorker::stagingRoot() {
    wchar_t programs[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, programs)))
        return std::wstring();
    return std::wstring(programs) + L"\\Morlex\\setup\\";
}

bool UninstallWorker::runsStaged() {
    const std::wstring own = utility::ufile::parentDir(utility::ufile::applicationDir());
    return samePath(own, stagingRoot());
}

bool UninstallWorker::startHeldCopy(HANDLE held, const std::wstring& path, const std::wstring& parameters) {
    BY_HANDLE_FILE_INFORMATION expected{}, found{};
    utility::ScopedHandle named(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!named || !GetFileInformationByHandle(held, &expected) ||
        !GetFileInformationByHandle(named.get(), &found) || !sameFile(expected, found)) {
        uninstlog::log(L"execute, %s is not the staged copy, not started.", path.c_str());
        return false;
    }
    std::vector<wchar_t> commandLine(kParameterChars, L'\0');
    parameters.copy(commandLine.data(), kParameterChars - 1);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started)) {
        uninstlog::log(L"execute, CreateProcess return false, last error is %d.", static_cast<int>(GetLastError()));
        return false;
    }
    // Not waited for.
    utility::ScopedHandle thread(started.hThread), process(started.hProcess);
    return true;
}

bool UninstallWorker::prepareUninstall() {
    const std::wstring root = stagingRoot();
    if (root.empty()) {
        uninstlog::log(L"uninstall, prepare uninstall, no program-files folder, last error is %d",
                       static_cast<int>(GetLastError()));
        return false;
    }
    // Also removes the copies earlier runs left behind.
    utility::ufile::removeDir(root.substr(0, root.size() - 1));
    utility::ufile::makeDir(root);
    const std::wstring folder = root + newGuidText();
    if (!createStagingFolder(folder)) {
        uninstlog::log(L"uninstall, prepare uninstall, create folder %s fail, last error is %d", folder.c_str(),
                       static_cast<int>(GetLastError()));
        return false;
    }
    const std::wstring copy = folder + L"\\" + kProgramName;
    BY_HANDLE_FILE_INFORMATION written{};
    if (!writeOwnCopy(copy, written)) {
        uninstlog::log(L"uninstall, prepare uninstall, copy file fail dest file is %s, last error is %d", copy.c_str(),
                       static_cast<int>(GetLastError()));
        return false;
    }
    // Held open without write or delete sharing until the copy has started,
    // and checked to be the file just written: nobody can change or swap it.
    utility::ScopedHandle held(
        CreateFileW(copy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION opened{};
    if (!held || !GetFileInformationByHandle(held.get(), &opened) || !sameFile(written, opened)) {
        uninstlog::log(L"uninstall, prepare uninstall, %s changed after it was written.", copy.c_str());
        return false;
    }

    std::wstring parameters = silent_ ? L"-silencedelete" : L"-delete";
    parameters += L" -path \"" + installDir_.substr(0, installDir_.size() - 1) + L"\"";
    uninstlog::log(L"para is %s", parameters.c_str());
    return startHeldCopy(held.get(), copy, parameters);
}

void UninstallWorker::startFileCleaner(bool async) {
    uninstlog::log(L"file cleaner, path = %s.", installDir_.c_str());
    if (installDir_.empty())
        uninstlog::log(L"file cleaner, path is empty!!!");
    else
        cleaner_.setInstallDir(installDir_);
    cleaner_.start(async);
}

void UninstallWorker::removeStagingFolderAfterExit() {
    std::wstring folder = utility::ufile::applicationDir();
    folder.pop_back();
    const std::wstring system = systemFolder();
    const std::wstring shell = system + L"\\cmd.exe";
    const std::wstring ping = system + L"\\ping.exe";
    // Every program by its full path and the system folder as the current
    // one: cmd.exe looks for a bare name in the current folder first. The
    // folder is the program-files folder and a GUID, nothing the shell would
    // read as syntax. Retries for a while until this process is gone.
    std::wstring text = L"\"" + shell + L"\" /d /q /c for /l %i in (1,1,30) do (\"" + ping +
                        L"\" -n 2 127.0.0.1 >nul & rd /s /q \"" + folder + L"\" 2>nul & if not exist \"" + folder +
                        L"\" exit)";
    std::vector<wchar_t> commandLine(text.begin(), text.end());
    commandLine.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(shell.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        system.c_str(), &startup, &started)) {
        uninstlog::log(L"remove staging folder %s: start failed, last error is %d", folder.c_str(),
                       static_cast<int>(GetLastError()));
        return;
    }
    // Not waited for.
    utility::ScopedHandle thread(started.hThread), process(started.hProcess);
}
