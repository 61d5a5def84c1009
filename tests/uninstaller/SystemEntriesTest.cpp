// Which registry entries the uninstaller takes away: those that still start
// the removed assistant, never those another program has taken since.
#include <gtest/gtest.h>

#include "tests/uninstaller/InstallLayout.h"
#include "uninstaller/SystemEntries.h"

namespace {

// Ends in a backslash, so the program name is appended directly. The blanks and parentheses show
// that an unquoted command cannot simply be cut at its first blank.
const wchar_t kFolder[] = L"C:\\Program Files (x86)\\\x6F84\x67AB \x52A9\x624B\\";  // 澄枫 助手
const wchar_t kCommandKey[] = L"ktapp\\Shell\\Open\\Command";
const wchar_t kMachineCommandKey[] = L"SOFTWARE\\Classes\\ktapp\\Shell\\Open\\Command";
// The APK and split-APK bundle types the installer points at "ktapp".
const wchar_t* const kTypes[] = {L".apk", L".xapk", L".apks", L".apkm"};

// One row: the values written before the removal and, in the three flags, which of them must be
// gone afterwards.
struct Case {
    const wchar_t* what;
    std::wstring apkType;  // of each of kTypes
    std::wstring command;  // "ktapp" in HKCR and HKLM\SOFTWARE\Classes
    // Empty means the Run values are neither written nor checked in that row.
    std::wstring run;      // both Run values
    bool typeGoes, classGoes, runGoes;
};

// Each row writes its entries, calls removeRegistryEntries and compares what is left. In the
// "other.apk" row the types stay because they name another class, while "ktapp" still starts the
// removed program and goes. In the "longer name" row the command names zpmarket.exe.old, so a
// match on the beginning of the path is not enough and all entries stay.
TEST(SystemEntries, RemovesWhatStillStartsTheRemovedAssistant) {
    const std::wstring folder = kFolder;
    const std::wstring program = folder + L"zpmarket.exe";
    const Case cases[] = {
        {L"installed now", L"ktapp", L"\"" + program + L"\" apk=\"%1\"", L"\"" + program + L"\"", true, true, true},
        {L"installed earlier, unquoted", L"ktapp", program + L" apk=%1", program, true, true, true},
        {L"other letter case", L"ktapp", L"\"c:\\program files (x86)\\\x6F84\x67AB \x52A9\x624B\\ZPMARKET.EXE\"",
         L"C:\\PROGRAM FILES (X86)\\\x6F84\x67AB \x52A9\x624B\\zpmarket.exe", true, true, true},
        {L"\".apk\" taken by another program", L"other.apk", L"\"" + program + L"\" apk=\"%1\"", L"\"" + program + L"\"",
         false, true, true},
        {L"another install folder", L"ktapp", L"\"C:\\Other\\zpmarket.exe\" apk=\"%1\"", L"C:\\Other\\zpmarket.exe",
         false, false, false},
        {L"a longer name", L"ktapp", L"\"" + program + L".old\" apk=\"%1\"", program + L"x", false, false, false},
        {L"a folder that merely begins alike", L"ktapp",
         L"\"C:\\Program Files (x86)\\\x6F84\x67AB \x52A9\x624B 2\\zpmarket.exe\"", L"", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what);
        for (const wchar_t* type : kTypes)
            layout::setString(HKEY_CLASSES_ROOT, type, nullptr, c.apkType);
        layout::setString(HKEY_CLASSES_ROOT, kCommandKey, nullptr, c.command);
        layout::setString(HKEY_LOCAL_MACHINE, kMachineCommandKey, nullptr, c.command);
        if (!c.run.empty()) {
            layout::setString(HKEY_CURRENT_USER, layout::kRunKey, L"zpmarket", c.run);
            layout::setString(HKEY_CURRENT_USER, layout::kRunKey, L"MorlexAssistant", c.run);
        }

        removeRegistryEntries(folder);

        // The flags say "goes" while keyExists says "stays", hence the negation here and below.
        for (const wchar_t* type : kTypes)
            EXPECT_EQ(!c.typeGoes, layout::keyExists(HKEY_CLASSES_ROOT, type)) << type;
        EXPECT_EQ(!c.classGoes, layout::keyExists(HKEY_CLASSES_ROOT, L"ktapp"));
        EXPECT_EQ(!c.classGoes, layout::keyExists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\ktapp"));
        if (!c.run.empty()) {
            EXPECT_EQ(!c.runGoes, layout::valueExists(HKEY_CURRENT_USER, layout::kRunKey, L"zpmarket"));
            EXPECT_EQ(!c.runGoes, layout::valueExists(HKEY_CURRENT_USER, layout::kRunKey, L"MorlexAssistant"));
        }
        // Rows that expect entries to stay would otherwise pass them on to the next row. The
        // checks above are EXPECTs, so this runs even after one fails.
        layout::unregisterAll();
        // unregisterAll deletes "ktapp" through HKEY_CLASSES_ROOT only; the machine-wide key
        // written above is deleted by its own path.
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\ktapp");
    }
}

}  // namespace
