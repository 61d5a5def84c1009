/*
 * Checks how a command line is cut into tokens, then how those tokens and the file system together
 * decide the uninstall mode.
 */
#include "uninstaller/UninstallOptions.h"

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

TEST(UninstallOptions, SplitsAtBlanksTabsLineFeedsAndEquals) {
    const std::vector<std::wstring> expected = {L"-delete", L"-path", L"C:\\a b=c", L"x", L"y"};
    // Runs of separators give no empty tokens, so "x==y" yields just x and y. Inside quotes the
    // blank and "=" are kept, and the quotes are removed.
    EXPECT_EQ(expected, splitCommandLine(L"  -delete\t-path=\"C:\\a b=c\"\n\nx==y "));
    // A quote without a partner is dropped and the rest read as usual.
    const std::vector<std::wstring> unpaired = {L"-path", L"C:\\a", L"b"};
    EXPECT_EQ(unpaired, splitCommandLine(L"-path \"C:\\a b"));
}

TEST(UninstallOptions, ModeFollowsTheOptionsAndAnExistingPath) {
    // A folder with a blank and "=" in its name.
    const std::wstring folder = test::makeTempDir(L"opt") + L"\\inst dir=1";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring quoted = L"\"" + folder + L"\"";
    // This folder is never created, so "-delete" with it falls back to the normal mode.
    const std::wstring missing = L"\"" + folder + L"\\missing\"";
    // "-silence" wins over "-delete" even with a valid path, but "-silencedelete" is a token of
    // its own. Both deleting modes need a path that exists.
    struct Case {
        std::wstring line;
        UninstallMode mode;
    } cases[] = {
        {L"zpmkuninst.exe", kModeNormal},
        {L"-silence", kModeSilent},
        {L"-silence -delete -path " + quoted, kModeSilent},
        {L"-delete -path " + quoted, kModeDelete},
        {L"-delete -path " + missing, kModeNormal},
        {L"-delete", kModeNormal},
        {L"-silencedelete -path " + quoted, kModeSilentDelete},
        {L"-silencedelete", kModeNormal},
        // Whole tokens, letter case included.
        {L"-silencedelete -path " + quoted + L" -Silence", kModeSilentDelete},
        {L"-DELETE -path " + quoted, kModeNormal},
    };
    for (const Case& c : cases) {
        const UninstallOptions options = parseUninstallOptions(c.line);
        EXPECT_EQ(c.mode, options.mode) << c.line;
    }
    EXPECT_EQ(folder, parseUninstallOptions(L"-delete -path " + quoted).path);
    // "-path" as the last token has no value after it and leaves the path empty.
    EXPECT_EQ(L"", parseUninstallOptions(L"-delete -path").path);
}
