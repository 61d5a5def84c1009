/*
 * Offers small desktop services: clipboard text, URL encoding, removal of the program's own pages
 * from the WinINet cache, and desktop shortcuts that start the emulator with a game. isOwnSiteUrl
 * decides which cache entries clearIECache deletes. createGameShortcut combines shortcutFileName
 * and desktopDir, checks the resulting path and only then builds the link through COM. No state is
 * kept here between calls, and failures show as an empty, false or zero result.
 */
#include "assistant/services/SystemTools.h"

#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <wininet.h>

#include <cwctype>
#include <vector>

#include "assistant/emulator/AndroidNames.h"
#include "assistant/emulator/IconCache.h"
#include "assistant/emulator/ZPPlayerModel.h"
#include "assistant/services/WebServices.h"
#include "utility/log/logger.h"
#include "utility/system/ScopedWin.h"
#include "utility/system/ufile.h"
#include "utility/system/ustring.h"

using utility::logger;

namespace systemtools {

namespace {

// Longest shortcut name taken: the desktop path and ".lnk" must still fit in
// MAX_PATH.
const size_t kMaxShortcutName = 100;

std::wstring lower(std::wstring text) {
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// A text shorter than the prefix gives false, because compare stops at the text's end; an empty
// prefix matches every text.
bool startsWith(const std::wstring& text, const std::wstring& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The host of an http or https address, lower case, without user, port,
// path or query; empty for any other address.
std::wstring hostOf(const std::wstring& url) {
    const std::wstring text = lower(url);
    size_t start;
    if (startsWith(text, L"http://"))
        start = 7;
    else if (startsWith(text, L"https://"))
        start = 8;
    else
        return std::wstring();
    // The authority ends at the first of these characters, so an @ in the path or query is not
    // taken for the end of a user part.
    const size_t end = text.find_first_of(L"/?#", start);
    std::wstring authority = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    const size_t at = authority.rfind(L'@');
    if (at != std::wstring::npos)
        authority.erase(0, at + 1);
    // The user part is removed before the port is looked for, because it may hold a colon itself:
    // u:p@h:80 becomes h:80 and then h.
    const size_t colon = authority.find(L':');
    if (colon != std::wstring::npos)
        authority.erase(colon);
    return authority;
}

bool isReservedDeviceName(const std::wstring& name) {
    // Windows ignores the extension and trailing spaces of a device name.
    std::wstring base = lower(name.substr(0, name.find(L'.')));
    while (!base.empty() && base.back() == L' ')
        base.pop_back();
    static const wchar_t* const kDevices[] = {L"con", L"prn", L"aux", L"nul", L"conin$", L"conout$"};
    for (const wchar_t* device : kDevices) {
        if (base == device)
            return true;
    }
    // Numbered ports count from 1 to 9 only: "com1.txt" has been cut to "com1" and is reserved,
    // while "com0" and the longer "com10" are not.
    return base.size() == 4 && (startsWith(base, L"com") || startsWith(base, L"lpt")) && base[3] >= L'1' &&
           base[3] <= L'9';
}

}  // namespace

// The clipboard must already be open on entry, since nothing here opens it, and it is closed on
// every path. The old content is emptied first, so it is gone even when storing the new text
// fails.
bool copyToClipboard(const std::wstring& text) {
    bool copied = false;
    if (!EmptyClipboard()) {
        logger::doLog(logger::kError, L"empty clipboard failed, error = %d", static_cast<int>(GetLastError()));
    } else {
        const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
        if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes)) {
            if (void* data = GlobalLock(memory)) {
                memcpy(data, text.c_str(), bytes);
                GlobalUnlock(memory);
                copied = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
            }
            // Once handed over, the memory belongs to the clipboard.
            if (!copied) {
                logger::doLog(logger::kError, L"set clipboard data failed, error = %d",
                              static_cast<int>(GetLastError()));
                GlobalFree(memory);
            }
        }
    }
    CloseClipboard();
    return copied;
}

std::wstring apkPath(const std::wstring& package) {
    return utility::ufile::applicationDir() + L"apk\\" + package + L".apk";
}

// Escapes UTF-8 bytes, not characters, so one character can give several escapes: a space becomes
// %20 and é becomes %C3%A9. Encoding stops at an embedded null.
std::string urlEncode(const std::wstring& text) {
    static const char kHex[] = "0123456789ABCDEF";
    const std::string bytes = utility::ustring::toUtf8(text);
    std::string out;
    for (unsigned char c : bytes) {
        if (c == 0)
            break;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool isOwnSiteUrl(const std::wstring& url) {
    const std::wstring host = hostOf(url);
    if (host.empty())
        return false;
    // The character before the suffix must be a dot: with the domain x.y, the host a.x.y is
    // accepted, but ax.y is not. The size test keeps the subtractions from wrapping below zero.
    const std::wstring domain = webservices::siteDomain();
    if (!domain.empty() && (host == domain || (host.size() > domain.size() &&
                                               host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
                                               host[host.size() - domain.size() - 1] == L'.')))
        return true;
    // The feed server may live elsewhere: only what lies below its base
    // address is ours.
    const std::wstring feed = lower(webservices::feedServer());
    const std::wstring address = lower(url);
    // The match must stop at the end, a slash or a question mark; otherwise a longer host or
    // folder name that merely begins like the base address would pass.
    return startsWith(address, feed) &&
           (address.size() == feed.size() || address[feed.size()] == L'/' || address[feed.size()] == L'?');
}

int clearIECache() {
    // An entry whose information does not fit ends the walk.
    std::vector<BYTE> buffer(4096);
    auto* entry = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOW*>(buffer.data());
    DWORD size = static_cast<DWORD>(buffer.size());
    HANDLE find = FindFirstUrlCacheEntryW(nullptr, entry, &size);
    if (!find) {
        logger::doLog(logger::kPerf, L"clearIECache, no cache entry, error = %d", static_cast<int>(GetLastError()));
        return 0;
    }
    // Names are collected first so the walk never sees its list change.
    std::vector<std::wstring> own;
    do {
        if (entry->lpszSourceUrlName && isOwnSiteUrl(entry->lpszSourceUrlName))
            own.push_back(entry->lpszSourceUrlName);
        // The call takes size as the room available and overwrites it with the entry's length, so
        // the full capacity is set again; otherwise a short entry would leave too little room for
        // a longer one.
        size = static_cast<DWORD>(buffer.size());
    } while (FindNextUrlCacheEntryW(find, entry, &size));
    FindCloseUrlCache(find);

    int deleted = 0;
    for (const std::wstring& url : own) {
        const BOOL result = DeleteUrlCacheEntryW(url.c_str());
        logger::doLog(logger::kPerf, L"del file sucess = %d", result ? 1 : 0);
        if (result)
            ++deleted;
    }
    return deleted;
}

// Gives an empty result when no usable name remains. For example, "  a: b. " loses the colon, then
// the leading spaces, then the trailing space and dot, leaving "a b"; "con.txt" is refused as a
// device name.
std::wstring shortcutFileName(const std::wstring& gameName) {
    std::wstring name;
    for (wchar_t c : gameName) {
        if (c < 32 || c == 127 || std::wstring(L"<>:\"/\\|?*").find(c) != std::wstring::npos)
            continue;
        name += c;
    }
    const size_t first = name.find_first_not_of(L' ');
    name.erase(0, first == std::wstring::npos ? name.size() : first);
    // The cut comes before the trailing trim because it can leave a dot or space as the new last
    // character.
    if (name.size() > kMaxShortcutName)
        name.resize(kMaxShortcutName);
    // Windows drops trailing dots and spaces, so "a." and "a" would be the
    // same file and ".." would be the parent folder.
    while (!name.empty() && (name.back() == L'.' || name.back() == L' '))
        name.pop_back();
    if (name.empty() || isReservedDeviceName(name))
        return std::wstring();
    return name;
}

std::wstring desktopDir() {
    LPITEMIDLIST folder = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOPDIRECTORY, &folder))) {
        logger::doLog(logger::kError, L"install 1 of create shortcut failed!");
        return std::wstring();
    }
    wchar_t path[MAX_PATH] = {};
    const BOOL found = SHGetPathFromIDListW(folder, path);
    CoTaskMemFree(folder);
    if (!found) {
        logger::doLog(logger::kError, L"install 2 of create shortcut failed!");
        return std::wstring();
    }
    std::wstring dir = path;
    while (!dir.empty() && dir.back() == L'\\')
        dir.pop_back();
    return dir;
}

// Returns the full path of the saved link. COM must be initialised on the calling thread, or
// CoCreateInstance fails. Two games whose names clean to the same text get the same link path.
std::wstring createGameShortcut(const std::wstring& gameName, const std::wstring& package) {
    // The package goes onto the emulator's command line.
    if (!androidnames::isValidPackage(package)) {
        logger::doLog(logger::kError, L"create shortcut refused package %s", package.c_str());
        return std::wstring();
    }
    const std::wstring fileName = shortcutFileName(gameName);
    if (fileName.empty()) {
        logger::doLog(logger::kError, L"create shortcut refused name %s", gameName.c_str());
        return std::wstring();
    }
    const std::wstring desktop = desktopDir();
    if (desktop.empty())
        return std::wstring();
    const std::wstring linkPath = desktop + L"\\" + fileName + L".lnk";
    wchar_t full[MAX_PATH] = {};
    wchar_t* namePart = nullptr;
    // Windows resolves the path, and the part before the file name must then equal the desktop
    // folder, ignoring case, so the link cannot land elsewhere. A length of MAX_PATH or more means
    // that the path did not fit into full.
    const DWORD length = GetFullPathNameW(linkPath.c_str(), MAX_PATH, full, &namePart);
    if (length == 0 || length >= MAX_PATH || !namePart ||
        lower(std::wstring(full, namePart - full)) != lower(desktop + L"\\")) {
        logger::doLog(logger::kError, L"create shortcut: %s is not on the desktop", linkPath.c_str());
        return std::wstring();
    }

    utility::ScopedCom<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(link.receive())))) {
        logger::doLog(logger::kError, L"install 3 of create shortcut failed!");
        return std::wstring();
    }
    utility::ScopedCom<IPersistFile> file;
    if (FAILED(link.get()->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.receive())))) {
        logger::doLog(logger::kError, L"install 4 of create shortcut failed!");
        return std::wstring();
    }
    // The program's name is joined straight onto this folder below, so the folder has to end with
    // a backslash.
    const std::wstring playerDir = ZPPlayerModel::instance().playerDir();
    link.get()->SetWorkingDirectory(playerDir.c_str());
    link.get()->SetPath((playerDir + L"zpplayer.exe").c_str());
    link.get()->SetArguments((L"package=" + package).c_str());
    link.get()->SetIconLocation(IconCache::instance().makeIcon(package).c_str(), 0);
    // The link file is written only here, so a failure in the steps above leaves no partial link
    // on the desktop.
    const HRESULT saved = file.get()->Save(full, TRUE);
    if (FAILED(saved)) {
        logger::doLog(logger::kError, L"create shortcut: save %s failed, hr = 0x%08x", full,
                      static_cast<unsigned>(saved));
        return std::wstring();
    }
    return full;
}

}  // namespace systemtools
