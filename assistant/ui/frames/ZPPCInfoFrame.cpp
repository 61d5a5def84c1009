/*
 * Gathers facts about the system, the graphics driver and the emulator into labels when the window
 * opens, and serves three buttons: start the emulator, open the log folder, copy the facts. The
 * labels are the only store of the gathered values: infoText() reads them back, so the clipboard
 * gets what the window shows.
 */
#include "assistant/ui/frames/ZPPCInfoFrame.h"

#include <shellapi.h>

#include "assistant/emulator/ZPPlayerModel.h"
#include "assistant/services/SystemTools.h"
#include "assistant/ui/frames/ZPOpenGL.h"
#include "utility/log/logger.h"
#include "utility/system/RegKey.h"
#include "utility/system/ufile.h"
#include "utility/system/ustring.h"
#include "utility/system/usystem.h"
#include "windowkit/UIControl.h"

using utility::logger;

namespace {

// The closing backslash is part of the contract: the log folder button removes the last character
// without looking at it.
std::wstring logDir() {
    return utility::ufile::appdataDir() + L"\\Morlex2\\log\\";
}

}  // namespace

// 8482000000 bytes divided by 1073741824 give about 7.899, shown as "7.9 GB". Even the largest
// 64-bit value needs 16 characters, well within the buffer.
std::wstring ZPPCInfoFrame::memoryText(unsigned long long bytes) {
    const float gigabytes = static_cast<float>(static_cast<double>(bytes) / (1024.0 * 1024.0 * 1024.0));
    wchar_t text[32] = {};
    swprintf(text, 32, L"%0.1f GB", static_cast<double>(gigabytes));
    return text;
}

// Reads the entry of processor 0, which stands for the whole machine. KEY_WOW64_64KEY asks for the
// 64-bit registry view even from a 32-bit process.
std::wstring ZPPCInfoFrame::cpuName() {
    utility::RegKey key;
    if (key.RegRegOpen(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0",
                       KEY_READ | KEY_WOW64_64KEY) != ERROR_SUCCESS) {
        logger::doLog(logger::kError, L"not find cpu");
        return std::wstring();
    }
    std::string name;
    if (key.RegRead("ProcessorNameString", name) != ERROR_SUCCESS)
        return std::wstring();
    return utility::ustring::toWString(name);
}

void ZPPCInfoFrame::InitWindow() {
    setText(L"systemInfoLabel", utility::usystem::getSystemVersion() +
                                    (utility::usystem::architecture64() ? L" 64位" : L" 32位"));
    setText(L"cpuInfoLabel", cpuName());
    MEMORYSTATUSEX memory{};
    // Windows requires the size to be filled in before the call. If the call fails, the label
    // keeps its text from the skin.
    memory.dwLength = sizeof(memory);
    if (GlobalMemoryStatusEx(&memory))
        setText(L"memoryInfoLabel", memoryText(memory.ullTotalPhys));
    // Asked once for both labels, because each query builds and destroys a window and a context.
    const ZPOpenGL gl = getOpenGLInfo();
    setText(L"vidoeInfoLabel", utility::ustring::toWString(gl.renderer));
    setText(L"openGLLabel", utility::ustring::toWString(gl.version));
    setText(L"IEVersionLabel", ieVersion_);
    // One closing backslash is dropped for display, so "D:\player\" shows as "D:\player". The test
    // for empty comes first because back() needs at least one character.
    std::wstring playerDir = ZPPlayerModel::instance().playerDir();
    if (!playerDir.empty() && playerDir.back() == L'\\')
        playerDir.pop_back();
    setText(L"playerPathLabel", playerDir);
    setText(L"playerVersionLabel", ZPPlayerModel::instance().playerVersion());
    setText(L"logPathLabel", logDir());
}

// A label absent from the skin leaves its line with the heading alone. The log path is shown in
// the window but not copied.
std::wstring ZPPCInfoFrame::infoText() {
    return L"操作系统:" + text(L"systemInfoLabel") + L"\r\n" + L"cpu型号:" + text(L"cpuInfoLabel") + L"\r\n" +
           L"可用内存:" + text(L"memoryInfoLabel") + L"\r\n" + L"显卡型号:" + text(L"vidoeInfoLabel") + L"\r\n" +
           L"OpenGL:" + text(L"openGLLabel") + L"\r\n" + L"IE版本号:" + text(L"IEVersionLabel") + L"\r\n" +
           L"模拟器路径:" + text(L"playerPathLabel") + L"\r\n" + L"模拟器版本:" + text(L"playerVersionLabel") +
           L"\r\n";
}

void ZPPCInfoFrame::Notify(windowkit::TNotifyUI& msg) {
    const std::wstring name = msg.pSender ? msg.pSender->GetName() : std::wstring();
    if (msg.sType == L"click") {
        if (name == L"startPlayerBtn") {
            if (startPlayer_)
                startPlayer_();
        } else if (name == L"copyLogPathBtn") {
            // Quoted for a user name with spaces, and without the last
            // backslash, which would escape the closing quote.
            std::wstring dir = logDir();
            dir.pop_back();
            const std::wstring parameters = L"\"" + dir + L"\"";
            ShellExecuteW(nullptr, L"open", L"explorer.exe", parameters.c_str(), nullptr, SW_SHOWNORMAL);
        } else if (name == L"copyINfoBtn") {
            // The clipboard has to be open before the text is handed over. The window closes
            // whether or not that worked; a failure is only logged.
            if (OpenClipboard(clipboardOwner_))
                systemtools::copyToClipboard(infoText());
            else
                logger::doLog(logger::kError, L"open clipboard failed, error = %d", static_cast<int>(GetLastError()));
            Close(IDOK);
            return;
        }
    }
    ZPPopupFrame::Notify(msg);
}
