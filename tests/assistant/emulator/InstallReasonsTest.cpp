/*
 * Checks the two steps from a failed install to the text a user reads, failureCode and then
 * failureMessage, and the comparison of an APK's native code with the emulator's ABI list. All of
 * it is plain text in and text or a yes/no out, so the tests are tables that need no emulator.
 */
#include <gtest/gtest.h>

#include "assistant/emulator/InstallReasons.h"

namespace {

// Handed to failureMessage as the fallback. It already contains the label in brackets, while the
// messages with advice are built around the label passed as the first argument.
const wchar_t kGeneric[] = L"【设置】安装失败！请尝试从【澄枫游戏中心】安装。";

// What the package manager prints → the code read from it → what the user reads.
TEST(InstallReasons, EachInstallOutputGivesItsCodeAndMessage) {
    // The code runs from INSTALL_ up to a colon, a closing bracket or the end of the text, so the
    // row without a closing bracket still gives INSTALL_FAILED_UID_CHANGED. Lower case does not
    // count as a code. Several codes share one message, as with the two ABI codes.
    struct Case {
        const char* output;
        const wchar_t* code;
        const wchar_t* message;
    } cases[] = {
        {"\tpkg: /data/local/tmp/a.apk\r\nFailure [INSTALL_FAILED_NO_MATCHING_ABIS: Failed to extract native "
         "libraries, res=-113]\r\n",
         L"INSTALL_FAILED_NO_MATCHING_ABIS",
         L"【设置】安装失败：游戏不支持此模拟器的处理器类型，请下载适合此模拟器的游戏版本。"},
        {"Failure [INSTALL_FAILED_CPU_ABI_INCOMPATIBLE]", L"INSTALL_FAILED_CPU_ABI_INCOMPATIBLE",
         L"【设置】安装失败：游戏不支持此模拟器的处理器类型，请下载适合此模拟器的游戏版本。"},
        {"Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE]", L"INSTALL_FAILED_INSUFFICIENT_STORAGE",
         L"【设置】安装失败：模拟器存储空间不足，请在模拟器中清理空间后再安装。"},
        {"Failure [INSTALL_FAILED_VERSION_DOWNGRADE]", L"INSTALL_FAILED_VERSION_DOWNGRADE",
         L"【设置】安装失败：模拟器中已装有更新的版本，请先在模拟器中卸载它再安装。"},
        {"Failure [INSTALL_FAILED_UPDATE_INCOMPATIBLE: Package io.appium.settings signatures do not match the "
         "previously installed version; ignoring!]",
         L"INSTALL_FAILED_UPDATE_INCOMPATIBLE",
         L"【设置】安装失败：模拟器中已装有签名不同的同款游戏，请先在模拟器中卸载它再安装。"},
        {"Failure [INSTALL_PARSE_FAILED_INCONSISTENT_CERTIFICATES]", L"INSTALL_PARSE_FAILED_INCONSISTENT_CERTIFICATES",
         L"【设置】安装失败：模拟器中已装有签名不同的同款游戏，请先在模拟器中卸载它再安装。"},
        {"Failure [INSTALL_FAILED_OLDER_SDK]", L"INSTALL_FAILED_OLDER_SDK",
         L"【设置】安装失败：游戏需要更高的安卓版本，请升级模拟器后再安装。"},
        {"Failure [INSTALL_PARSE_FAILED_NO_CERTIFICATES: Failed to collect certificates from "
         "/data/app/vmdl1.tmp/base.apk]",
         L"INSTALL_PARSE_FAILED_NO_CERTIFICATES", L"【设置】安装失败：安装包已损坏或未签名，请重新下载后再安装。"},
        {"Failure [INSTALL_FAILED_INVALID_APK]", L"INSTALL_FAILED_INVALID_APK",
         L"【设置】安装失败：安装包已损坏或未签名，请重新下载后再安装。"},
        // A code without advice keeps the usual text and names the code.
        {"Failure [INSTALL_FAILED_DEXOPT]", L"INSTALL_FAILED_DEXOPT",
         L"【设置】安装失败！请尝试从【澄枫游戏中心】安装。（错误代码：INSTALL_FAILED_DEXOPT）"},
        {"Failure [INSTALL_FAILED_UID_CHANGED", L"INSTALL_FAILED_UID_CHANGED",
         L"【设置】安装失败！请尝试从【澄枫游戏中心】安装。（错误代码：INSTALL_FAILED_UID_CHANGED）"},
        // No code: the usual text alone.
        {"Error: java.lang.SecurityException: Permission Denial", L"", kGeneric},
        {"Failure [install_failed_older_sdk]", L"", kGeneric},
        {"", L"", kGeneric},
    };
    for (const Case& c : cases) {
        // The extracted code feeds the message, so a mistake in the first step usually shows up in
        // both expectations.
        std::wstring code = installreasons::failureCode(c.output);
        EXPECT_EQ(c.code, code) << c.output;
        EXPECT_EQ(c.message, installreasons::failureMessage(L"设置", code, kGeneric)) << c.output;
    }
}

TEST(InstallReasons, NativeCodeIsComparedWithTheEmulatorsAbiList) {
    // The alt-native-code line is left out, so x86 does not appear in the result although the text
    // mentions it.
    EXPECT_EQ((std::vector<std::string>{"arm64-v8a", "armeabi-v7a"}),
              installreasons::nativeCodes("package: name='a'\nnative-code: 'arm64-v8a' 'armeabi-v7a'\n"
                                          "alt-native-code: 'x86'\n"));
    // The carriage return at the end of the line must not become part of the name.
    EXPECT_EQ(std::vector<std::string>{"x86"}, installreasons::nativeCodes("native-code: 'x86'\r\n"));
    EXPECT_TRUE(installreasons::nativeCodes("package: name='a'\nlaunchable-activity: name='a.B'\n").empty());

    // An APK without native code matches any emulator; otherwise one common name is enough. Whole
    // names are compared, so "armeabi" does not match "armeabi-v7a" and "x86" is not found in
    // "x86_64" but in the entry after it. A blank after the comma is skipped.
    struct Case {
        std::vector<std::string> apk;
        const char* abilist;
        bool match;
    } cases[] = {
        {{}, "x86", true},
        {{"armeabi-v7a"}, "x86", false},
        {{"armeabi-v7a"}, "x86,armeabi-v7a,armeabi", true},
        {{"arm64-v8a", "armeabi-v7a"}, "x86_64,x86", false},
        {{"armeabi"}, "armeabi-v7a", false},
        {{"x86"}, "x86_64, x86", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.match, installreasons::abisMatch(c.apk, c.abilist)) << c.abilist;
}

}  // namespace
