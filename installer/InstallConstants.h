/*
 * Holds the registry paths, display texts and program names as fixed constants for the code that
 * includes it.
 */
#pragma once

// Names the installer shares with the assistant and the uninstaller.
constexpr char kProductRegKeyA[] = "Software\\Morlex\\zpassistant";
// The same key as the narrow one above, for wide-character calls; change both together.
constexpr wchar_t kProductRegKey[] = L"Software\\Morlex\\zpassistant";
// "澄枫手游助手"
constexpr wchar_t kProductName[] = L"\x6F84\x67AB\x624B\x6E38\x52A9\x624B";
constexpr wchar_t kProductVersion[] = L"1.0.13";
constexpr wchar_t kUninstallRegKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\\x6F84\x67AB\x624B\x6E38\x52A9\x624B";
constexpr wchar_t kPublisher[] = L"Morlex";
constexpr wchar_t kPublisherSite[] = L"http://www.morlex.com/";
// holdsAssistant in InstallArgs.cpp spells this name out itself, so both must change together.
constexpr wchar_t kAssistantExe[] = L"zpmarket.exe";
constexpr wchar_t kUninstallerExe[] = L"zpmkuninst.exe";
constexpr wchar_t kUpdaterExe[] = L"zpmkupdate.exe";
constexpr wchar_t kUnzipExe[] = L"zpunzip.exe";
