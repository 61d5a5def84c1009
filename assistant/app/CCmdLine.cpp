#include "assistant/app/CCmdLine.h"

#include "utility/system/cmdline.h"

void CCmdLine::parse(const std::wstring& text) {
    if (text.empty())
        return;

    for (const std::wstring& argument : utility::cmdline::split(text)) {
        admin = admin || argument == L"--admin";
        fromInstall = fromInstall || argument == L"--frominstall";
        gamePage = gamePage || argument == L"--gamepage";
    }
    // The ".apk" command of earlier installs passes the path unquoted, and
    // the elevated relaunch appends " --admin" to whatever came.
    utility::cmdline::value(text, L"apk=", {L"--admin", L"--frominstall", L"--gamepage"}, apk);
}
