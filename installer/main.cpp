#include <windows.h>

#include "utility/log/logger.h"
#include "utility/system/ufile.h"
#include "utility/thread/global.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    utility::global::init();
    std::wstring appdata = utility::ufile::appdataDir();
    CreateDirectoryW((appdata + L"\\Morlex\\").c_str(), nullptr);
    CreateDirectoryW((appdata + L"\\Morlex\\assistant\\").c_str(), nullptr);
    utility::global::initLogFile(appdata + L"\\Morlex\\assistant\\log\\zpassistant_install.log");
    utility::logger::doLog(utility::logger::kPerf, L"installer start");
    utility::global::closeLog();
    return 0;
}
