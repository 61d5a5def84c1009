#include "uninstaller/UninstallWorker.h"

#include <windows.h>
#include <objbase.h>
#include <sddl.h>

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

}  // namespace

// The staged copy runs elevated: its folder is writable by SYSTEM and the
// administrators only, so the user's ordinary processes cannot put another
// program in its place. The owner-rights entry takes the owner's implicit
// right to change these rights away. Protected: nothing is inherited from
// the user's application-data folder.
const wchar_t UninstallWorker::kStagingFolderRights[] =
    L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;S-1-3-4)(A;OICI;0x1200a9;;;AU)";

bool UninstallWorker::createStagingFolder(const std::wstring& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kStagingFolderRights, SDDL_REVISION_1, &descriptor,
                                                              nullptr))
        return false;
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor, FALSE};
    // A folder that exists already was not made by us: refuse it.
    const bool created = CreateDirectoryW(path.c_str(), &attributes) != FALSE;
    const DWORD error = GetLastError();
    LocalFree(descriptor);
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

std::wstring UninstallWorker::stagingRoot() {
    const std::wstring morlex = utility::ufile::appdataDir() + L"\\Morlex";
    utility::ufile::makeDir(morlex);
    return morlex + L"\\setup\\";
}

bool UninstallWorker::runsStaged() {
    const std::wstring own = utility::ufile::parentDir(utility::ufile::applicationDir());
    return samePath(own, stagingRoot());
}

bool UninstallWorker::prepareUninstall() {
    const std::wstring self = ownProgramPath();
    const std::wstring guid = newGuidText();
    const std::wstring root = stagingRoot();
    // Also removes the copies earlier runs left behind.
    utility::ufile::removeDir(root.substr(0, root.size() - 1));
    utility::ufile::makeDir(root);
    const std::wstring folder = root + guid;
    if (!createStagingFolder(folder)) {
        uninstlog::log(L"uninstall, prepare uninstall, create folder %s fail, last error is %d", folder.c_str(),
                       static_cast<int>(GetLastError()));
        return false;
    }
    const std::wstring copy = folder + L"\\" + kProgramName;
    if (!utility::ufile::copyFile(self, copy, false))
        uninstlog::log(L"uninstall, prepare uninstall, copy file fail dest file is %s, last error is %d", copy.c_str(),
                       static_cast<int>(GetLastError()));
    // Held open without write or delete sharing until the copy has started:
    // the program that starts is the one just copied.
    utility::ScopedHandle pin(
        CreateFileW(copy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));

    std::wstring parameters = silent_ ? L"-silencedelete" : L"-delete";
    parameters += L" -path \"" + installDir_.substr(0, installDir_.size() - 1) + L"\"";
    uninstlog::log(L"para is %s", parameters.c_str());

    std::vector<wchar_t> commandLine(kParameterChars, L'\0');
    parameters.copy(commandLine.data(), kParameterChars - 1);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(copy.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started)) {
        uninstlog::log(L"execute, CreateProcess return false, last error is %d.", static_cast<int>(GetLastError()));
        return false;
    }
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return true;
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
    const std::wstring own = utility::ufile::applicationDir();
    const std::wstring name = own.substr(utility::ufile::parentDir(own).size(), std::wstring::npos);
    const std::wstring folder = name.substr(0, name.size() - 1);  // the GUID, nothing a shell would read
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring shell = std::wstring(system) + L"\\cmd.exe";
    // Runs in the staging root and names only the GUID folder, so no outside
    // text reaches the shell; retries for a while until this process is gone.
    std::wstring text = L"\"" + shell + L"\" /d /q /c for /l %i in (1,1,30) do @(ping -n 2 127.0.0.1 >nul & rd /s /q \"" +
                        folder + L"\" 2>nul & if not exist \"" + folder + L"\" exit)";
    std::vector<wchar_t> commandLine(text.begin(), text.end());
    commandLine.push_back(L'\0');
    const std::wstring root = stagingRoot();
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(shell.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        root.c_str(), &startup, &started)) {
        uninstlog::log(L"remove staging folder %s: start failed, last error is %d", folder.c_str(),
                       static_cast<int>(GetLastError()));
        return;
    }
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
}
