#include "assistant/app/CCmdLine.h"

void CCmdLine::parse(const std::wstring& text) {
    if (text.empty())
        return;

    static const wchar_t kApk[] = L"apk=";
    size_t at = text.find(kApk);
    if (at != std::wstring::npos) {
        size_t begin = at + wcslen(kApk);
        size_t end = text.find(L' ', begin);
        apk = text.substr(begin, end == std::wstring::npos ? std::wstring::npos : end - begin);
    }
    if (text.find(L"--admin") != std::wstring::npos)
        admin = true;
    if (text.find(L"--frominstall") != std::wstring::npos)
        fromInstall = true;
    if (text.find(L"--gamepage") != std::wstring::npos)
        gamePage = true;
}
