/*
 * Carries out the installation on a background thread: it looks for running copies of the product,
 * ends them, unpacks the archive held in the program's resources, then writes the registry
 * entries, shortcuts and file types. A second thread makes the early check for a running
 * assistant. Progress and results go to the window through ui_, which is used without a test and
 * so must be set before either thread starts. Unless this is an update, the last step is handed to
 * the game visitor, whose callback reports the end.
 */
#include "installer/ZPInstallCore.h"

#include "installer/IUINotify.h"
#include "installer/InstallConstants.h"
#include "installer/InstallFolderRights.h"
#include "installer/InstallLocation.h"
#include "installer/ZipExtract.h"
#include "utility/log/logger.h"
#include "utility/system/ScopedWin.h"
#include "utility/system/ufile.h"
#include "utility/thread/Runable.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

using utility::logger;

namespace {

// "正在检查主程序", "正在解压文件", "注册安装路径", "创建桌面快捷方式", "安装完成"
const wchar_t kTextChecking[] = L"\x6B63\x5728\x68C0\x67E5\x4E3B\x7A0B\x5E8F";
const wchar_t kTextUnzipping[] = L"\x6B63\x5728\x89E3\x538B\x6587\x4EF6";
const wchar_t kTextRegistry[] = L"\x6CE8\x518C\x5B89\x88C5\x8DEF\x5F84";
const wchar_t kTextShortcuts[] = L"\x521B\x5EFA\x684C\x9762\x5FEB\x6377\x65B9\x5F0F";
const wchar_t kTextDone[] = L"\x5B89\x88C5\x5B8C\x6210";
// "澄枫手游助手卸载器"
const wchar_t kUninstallerName[] = L"\x6F84\x67AB\x624B\x6E38\x52A9\x624B\x5378\x8F7D\x5668";

// folder + "\" + name, without doubling a separator the folder already has.
std::wstring joinPath(const std::wstring& folder, const std::wstring& name) {
    // "D:\App\" and "D:\App" both give "D:\App\x.exe" for "x.exe". An empty name leaves the folder
    // with a closing separator, which createShortcuts makes use of.
    if (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/'))
        return folder + name;
    return folder + L"\\" + name;
}

// REG_SZ values are stored with their terminating zero, so readers that
// expect one never run past the data.
long setString(HKEY key, const wchar_t* name, const std::wstring& value) {
    // The size is in bytes and includes the terminator: "1.2" takes (3 + 1) * 2 = 8.
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

// Opens (64-bit view) or creates root\subKey and sets its default value
// unless value is empty.
void writeClassKey(HKEY root, const std::wstring& subKey, const std::wstring& value) {
    utility::ScopedRegKey key;
    // The 64-bit view is requested explicitly, because a 32-bit process would otherwise be
    // redirected to its own view of some keys.
    long status = RegOpenKeyExW(root, subKey.c_str(), 0, KEY_READ | KEY_WRITE | KEY_WOW64_64KEY, key.receive());
    if (status != ERROR_SUCCESS)
        status = RegCreateKeyExW(root, subKey.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE | KEY_WOW64_64KEY,
                                 nullptr, key.receive(), nullptr);
    if (status != ERROR_SUCCESS) {
        logger::doLog(logger::kError, L"create class key %s failed! lastError = %d", subKey.c_str(), static_cast<int>(status));
        return;
    }
    // An empty value means "only make sure the key exists"; a default value already there stays
    // untouched.
    if (!value.empty()) {
        status = setString(key.get(), nullptr, value);
        if (status != ERROR_SUCCESS)
            logger::doLog(logger::kError, L"set class key %s failed! lastError = %d", subKey.c_str(), static_cast<int>(status));
    }
}

// failStep numbers the log messages: the folder lookup logs failStep and the path conversion
// failStep + 1. The callers pass 1, 5 and 7, and createShortcuts logs 3 and 4 itself, so each
// number marks one place. An empty result means failure.
std::wstring specialFolder(int csidl, int failStep) {
    utility::ScopedCoTaskMem<LPITEMIDLIST> list;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, list.receive())) || !list) {
        logger::doLog(logger::kError, L"install %d of create shortcut failed!", failStep);
        return std::wstring();
    }
    wchar_t path[MAX_PATH] = {};
    if (!SHGetPathFromIDListW(list.get(), path)) {
        logger::doLog(logger::kError, L"install %d of create shortcut failed!", failStep + 1);
        return std::wstring();
    }
    return path;
}

long setNumber(HKEY key, const wchar_t* name, DWORD value) {
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

// The bytes of every file below folder.
ULONGLONG folderBytes(const std::wstring& folder) {
    ULONGLONG total = 0;
    WIN32_FIND_DATAW found = {};
    utility::ScopedFind search(FindFirstFileExW(joinPath(folder, L"*").c_str(), FindExInfoBasic, &found,
                                                FindExSearchNameMatch, nullptr, 0));
    // A folder that cannot be listed counts as 0 bytes, so the total may be too low but the
    // installation goes on.
    if (!search)
        return 0;
    do {
        const std::wstring name = found.cFileName;
        // The high half is widened before the shift; shifting a 32-bit value by 32 would be
        // undefined. Directories that are reparse points are not entered, as a junction may lead
        // outside the folder or back to a parent and never end.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            total += (static_cast<ULONGLONG>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        else if (name != L"." && name != L".." && !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            total += folderBytes(joinPath(folder, name));
    } while (FindNextFileW(search.get(), &found));
    return total;
}

// Changes only the target of the shared link object; the working directory set by the caller
// carries over to each shortcut saved.
bool saveLink(IShellLinkW* link, IPersistFile* file, const std::wstring& target, const std::wstring& lnk) {
    link->SetPath(target.c_str());
    const HRESULT hr = file->Save(lnk.c_str(), TRUE);
    if (FAILED(hr))
        logger::doLog(logger::kError, L"save shortcut %s failed! hr = 0x%08x", lnk.c_str(), static_cast<unsigned>(hr));
    return SUCCEEDED(hr);
}

}  // namespace

ZPInstallCore::ZPInstallCore(const std::wstring& installFolder) : installFolder_(installFolder) {}

// The install thread is stopped before the game visitor because installBody may still start the
// visitor's worker; in the reverse order a download could begin after the visitor had been
// stopped.
ZPInstallCore::~ZPInstallCore() {
    installThread_.shutdown();
    installThread_.stop(1000);
    checkThread_.shutdown();
    checkThread_.stop(1000);
    gameVisitor_.stop();
}

void ZPInstallCore::startCheck() {
    logger::doLog(logger::kPerf, L"start check");
    // Waits without limit for an earlier check to end before the thread object is used again.
    checkThread_.stop(INFINITE);
    checkThread_.start(newRunable(this, &ZPInstallCore::checkBody));
}

void ZPInstallCore::startInstall(bool checkRunning) {
    logger::doLog(logger::kPerf, L"start install");
    // An earlier run must have ended first, so two runs never write to the folder together. The
    // caller is blocked meanwhile.
    installThread_.stop(INFINITE);
    installThread_.start(newRunable(this, &ZPInstallCore::installBody, checkRunning));
}

void ZPInstallCore::onUnziping(const std::wstring& name, int index, int count) {
    logger::doLog(logger::kPerf, L"onUnziping file : %s", name.c_str());
    // Unpacking covers the range from 0 to 0.7: file 160 of 200 gives 0.56. File 100 gives 0.35,
    // less than the 0.5 installBody has already reported, so the receiver must cope with falling
    // values, as InstallProgress::show does. A count of 0 would divide by zero.
    if (count > 0)
        ui_->onProgress(index * 0.7 / count, name);
}

void ZPInstallCore::checkBody() {
    if (InstallLocation::isProcessRunning(kAssistantExe))
        ui_->onCheckMainRunning();
}

// When a program is found running, the method reports it and returns without calling finish. The
// installation then continues only through a new startInstall; with checkRunning false, that run
// skips both checks and ends the programs itself.
void ZPInstallCore::installBody(bool checkRunning) {
    logger::doLog(logger::kPerf, L"install thread begin **********");
    logger::doLog(logger::kPerf, L"check exist application");
    ui_->onProgress(0.0, kTextChecking);
    if (checkRunning && InstallLocation::isProcessRunning(kAssistantExe)) {
        ui_->onMainRunning();
        logger::doLog(logger::kPerf, L"main application running");
        return;
    }
    ui_->onProgress(0.1, kTextChecking);
    if (checkRunning && InstallLocation::isProcessRunning(kUpdaterExe)) {
        ui_->onMainRunning();
        logger::doLog(logger::kPerf, L"zpassistantupdate application running");
        return;
    }
    // Windows does not let the file of a running program be overwritten, so these must have ended
    // before unpacking starts.
    InstallLocation::killProcess(kUnzipExe);
    InstallLocation::killProcess(kAssistantExe);
    InstallLocation::killProcess(kUpdaterExe);

    ui_->onProgress(0.5, kTextUnzipping);
    logger::doLog(logger::kPerf, L"begin zip resource");
    // Registry, shortcuts and file types come after this step, so a failed unpacking leaves no new
    // entries pointing to missing programs.
    if (!decompress()) {
        ui_->onUnzipError();
        logger::doLog(logger::kError, L"zip resource error. lastError = %d", static_cast<int>(GetLastError()));
        return;
    }

    logger::doLog(logger::kPerf, L"write reg for install path");
    ui_->onProgress(0.75, kTextRegistry);
    writeRegistry();

    ui_->onProgress(0.9, kTextShortcuts);
    logger::doLog(logger::kPerf, L"create short cut");
    // The shell link objects need COM on this thread. Only a successful call may be balanced by
    // CoUninitialize, and S_FALSE, for a thread already initialised, counts as success.
    // createShortcuts has released its interfaces by the time it returns, as they must be before
    // COM is closed.
    const HRESULT com = CoInitialize(nullptr);
    createShortcuts();
    if (SUCCEEDED(com))
        CoUninitialize();
    registerFileType();
    logger::doLog(logger::kPerf, L"create short cut end");

    // The callback holds this, so the core must outlive any worker that may still call it.
    finish_ = [this](bool gamePage) { finish(gamePage); };
    // An update ends here with no game page and leaves the channel ids and the game list alone.
    if (fromUpdate_)
        finish_(false);
    else
        gameVisitor_.gameStep(installFolder_, finish_);
}

// Runs on the install thread, or on the game visitor's worker after a fetch, so the window must
// accept these calls from either.
void ZPInstallCore::finish(bool gamePage) {
    ui_->onProgress(1.0, kTextDone);
    ui_->onFinish(gamePage);
    logger::doLog(logger::kPerf, L"install thread end *********");
}

// The order matters: the resource is located before the folder is touched, the folder is prepared
// before the first file is written, and openUserEntries runs on the unpacked result. A failure at
// any stage gives false, which installBody shows as an unzip error.
bool ZPInstallCore::decompress() {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(kPayloadResourceId), L"ZIPRES");
    HGLOBAL loaded = nullptr;
    if (!found)
        logger::doLog(logger::kPerf, L"install find resource failed!!! lastError = %d", static_cast<int>(GetLastError()));
    else if (!(loaded = LoadResource(module, found)))
        logger::doLog(logger::kPerf, L"install load resource failed!!! lastError = %d", static_cast<int>(GetLastError()));
    if (!loaded) {
        logger::doLog(logger::kPerf, L"install decompress, _load7zDataFromResource failed! lastError = %d",
                      static_cast<int>(GetLastError()));
        return false;
    }
    if (!installrights::prepareInstallFolder(installFolder_))
        return false;
    const DWORD size = SizeofResource(module, found);
    // The archive is read straight from the mapped resource, which needs no release; this object
    // receives onUnziping as the files are written.
    const int result = extractArchive(LockResource(loaded), size, installFolder_, this);
    if (result != kZipOk) {
        logger::doLog(logger::kError, L"install decompress finish but failed!!! lasterror = %d (result %d)",
                      static_cast<int>(GetLastError()), result);
        return false;
    }
    if (!installrights::openUserEntries(installFolder_))
        return false;
    logger::doLog(logger::kPerf, L"install decompress finish");
    return true;
}

// The user's product key and the machine's uninstall entry are written independently: a failure of
// one is logged and neither stops the other nor the installation.
void ZPInstallCore::writeRegistry() {
    utility::ScopedRegKey key;
    long status = RegCreateKeyW(HKEY_CURRENT_USER, kProductRegKey, key.receive());
    if (status == ERROR_SUCCESS) {
        setString(key.get(), L"InstallDir", installFolder_);
        setString(key.get(), L"Version", kProductVersion);
        setString(key.get(), L"DataDir", L"");
        setString(key.get(), L"InstallProgress", L"");
    } else {
        logger::doLog(logger::kError, L"install writeRegedit (key = STR_MORLEX_SIMULATOR_REG_LOCATION) failed! lastError = %d",
                      static_cast<int>(status));
    }
    // The entry of Windows' list of installed programs.
    status = RegCreateKeyW(HKEY_LOCAL_MACHINE, kUninstallRegKey, key.receive());
    if (status == ERROR_SUCCESS) {
        // The quotes keep a path with blanks together as the program name, and let the quiet
        // variant add its switch behind them.
        const std::wstring uninstaller = L"\"" + joinPath(installFolder_, kUninstallerExe) + L"\"";
        setString(key.get(), L"UninstallString", uninstaller);
        setString(key.get(), L"QuietUninstallString", uninstaller + L" -silence");
        setString(key.get(), L"DisplayName", kProductName);
        setString(key.get(), L"DisplayIcon", joinPath(installFolder_, kAssistantExe));
        setString(key.get(), L"InstallLocation", installFolder_);
        setString(key.get(), L"Publisher", kPublisher);
        setString(key.get(), L"URLInfoAbout", kPublisherSite);
        setString(key.get(), L"DisplayVersion", kProductVersion);
        // Windows expects this size in kilobytes: 524288000 bytes are stored as 512000. The files
        // must already be unpacked, or the sum would be too small.
        setNumber(key.get(), L"EstimatedSize", static_cast<DWORD>(folderBytes(installFolder_) / 1024));
        // These two values tell Windows to offer neither a change nor a repair for the entry,
        // leaving only removal.
        setNumber(key.get(), L"NoModify", 1);
        setNumber(key.get(), L"NoRepair", 1);
    } else {
        logger::doLog(logger::kError, L"install writeRegedit (key = STR_UNINSTALL_REG_LOCATION) failed! lastError = %d",
                      static_cast<int>(status));
    }
}

// One link object serves all the shortcuts, saved again under each name. Failures are logged and
// do not fail the installation.
void ZPInstallCore::createShortcuts() {
    const std::wstring desktop = specialFolder(CSIDL_DESKTOPDIRECTORY, 1);
    if (desktop.empty())
        return;
    utility::ScopedCom<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(link.receive())))) {
        logger::doLog(logger::kError, L"install 3 of create shortcut failed!");
        return;
    }
    utility::ScopedCom<IPersistFile> file;
    if (FAILED(link.get()->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.receive())))) {
        logger::doLog(logger::kError, L"install 4 of create shortcut failed!");
        return;
    }
    const std::wstring assistant = joinPath(installFolder_, kAssistantExe);
    const std::wstring name = std::wstring(kProductName) + L".lnk";
    // The empty name gives the install folder with a closing "\". It is set once and holds for the
    // uninstaller's shortcut too.
    link.get()->SetWorkingDirectory(joinPath(installFolder_, L"").c_str());
    saveLink(link.get(), file.get(), assistant, desktop + L"\\" + name);

    const std::wstring programs = specialFolder(CSIDL_PROGRAMS, 5);
    // The start menu is looked up only if the programs folder was found; if either is missing,
    // only the desktop shortcut exists.
    const std::wstring startMenu = programs.empty() ? std::wstring() : specialFolder(CSIDL_STARTMENU, 7);
    if (!startMenu.empty()) {
        const std::wstring group = programs + L"\\" + kProductName;
        // The group folder has to exist before the links are saved into it, as saving a link does
        // not create folders.
        utility::ufile::makeDir(group);
        saveLink(link.get(), file.get(), assistant, group + L"\\" + name);
        saveLink(link.get(), file.get(), assistant, startMenu + L"\\" + name);
        saveLink(link.get(), file.get(), joinPath(installFolder_, kUninstallerExe),
                 group + L"\\" + kUninstallerName + L".lnk");
    }
}

void ZPInstallCore::registerFileType() {
    const std::wstring icon = joinPath(installFolder_, L"apk_icon.ico");
    // Both quoted: a folder or an APK's path with blanks stays one argument.
    const std::wstring command = L"\"" + joinPath(installFolder_, kAssistantExe) + L"\" apk=\"%1\"";
    // Split-APK bundles open the way an APK does.
    for (const wchar_t* extension : {L".apk", L".xapk", L".apks", L".apkm"})
        writeClassKey(HKEY_CLASSES_ROOT, extension, L"ktapp");
    // The extensions above only name the class "ktapp"; its icon and open command are stored once,
    // here.
    writeClassKey(HKEY_CLASSES_ROOT, L"ktapp\\DefaultIcon", icon);
    writeClassKey(HKEY_CLASSES_ROOT, L"ktapp\\Shell\\Open\\Command", command);
    // Writes through HKEY_CLASSES_ROOT go to the user's own classes where the key already exists
    // there, so the machine-wide class is written explicitly as well. The empty value creates the
    // key without a default value.
    writeClassKey(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\ktapp", L"");
    writeClassKey(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\ktapp\\DefaultIcon", icon);
    writeClassKey(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\ktapp\\Shell\\Open\\Command", command);
    // Comes last, so that Explorer rereads the associations once all keys are in place; without
    // it, old icons and handlers could stay in use for a while.
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}
