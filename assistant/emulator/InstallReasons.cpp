/*
 * Turns the text output of an install or of aapt into something the user can be told. failureCode
 * cuts the reason code out of the output, advice looks it up in a fixed table, and failureMessage
 * joins both into the final text. Separately, nativeCodes and abisMatch compare an APK's ABIs with
 * those of the emulator. The functions keep no state and can be called in any order.
 */
#include "assistant/emulator/InstallReasons.h"

#include "utility/system/ustring.h"

using utility::ustring;

namespace installreasons {

namespace {

// One table row; several codes may share an advice text.
struct Reason {
    const wchar_t* code;
    const wchar_t* advice;
};

// Android before 5.0 reports a missing ABI as CPU_ABI_INCOMPATIBLE and a
// signature change as INCONSISTENT_CERTIFICATES.
const wchar_t kNoAbi[] = L"游戏不支持此模拟器的处理器类型，请下载适合此模拟器的游戏版本。";
const wchar_t kOtherSignature[] = L"模拟器中已装有签名不同的同款游戏，请先在模拟器中卸载它再安装。";
const wchar_t kDamaged[] = L"安装包已损坏或未签名，请重新下载后再安装。";

const Reason kReasons[] = {
    {L"INSTALL_FAILED_NO_MATCHING_ABIS", kNoAbi},
    {L"INSTALL_FAILED_CPU_ABI_INCOMPATIBLE", kNoAbi},
    {L"INSTALL_FAILED_INSUFFICIENT_STORAGE", L"模拟器存储空间不足，请在模拟器中清理空间后再安装。"},
    {L"INSTALL_FAILED_VERSION_DOWNGRADE", L"模拟器中已装有更新的版本，请先在模拟器中卸载它再安装。"},
    {L"INSTALL_FAILED_UPDATE_INCOMPATIBLE", kOtherSignature},
    {L"INSTALL_PARSE_FAILED_INCONSISTENT_CERTIFICATES", kOtherSignature},
    {L"INSTALL_FAILED_OLDER_SDK", L"游戏需要更高的安卓版本，请升级模拟器后再安装。"},
    {L"INSTALL_PARSE_FAILED_NO_CERTIFICATES", kDamaged},
    {L"INSTALL_FAILED_INVALID_APK", kDamaged},
};

bool isCodeChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

std::wstring failureCode(const std::string& output) {
    size_t start = std::string::npos;
    for (const char* prefix : {"INSTALL_FAILED_", "INSTALL_PARSE_FAILED_"}) {
        size_t found = output.find(prefix);
        if (found < start)
            start = found;
    }
    if (start == std::string::npos)
        return std::wstring();
    size_t end = start;
    while (end < output.size() && isCodeChar(output[end]))
        ++end;
    return ustring::toWString(output.substr(start, end - start));
}

// The whole code must match, so a longer code that merely begins like a known one gets null.
const wchar_t* advice(const std::wstring& code) {
    for (const Reason& reason : kReasons) {
        if (code == reason.code)
            return reason.advice;
    }
    return nullptr;
}

std::wstring failureMessage(const std::wstring& gameName, const std::wstring& code, const std::wstring& generic) {
    if (code.empty())
        return generic;
    const wchar_t* known = advice(code);
    if (!known)
        return generic + L"（错误代码：" + code + L"）";
    return L"【" + gameName + L"】安装失败：" + known;
}

std::vector<std::string> nativeCodes(const std::string& badging) {
    std::vector<std::string> abis;
    std::vector<std::string> lines;
    ustring::split(lines, badging, "\n");
    for (const std::string& line : lines) {
        // 12 is the length of "native-code:"; the label must open the line.
        if (line.compare(0, 12, "native-code:") != 0)
            continue;
        // native-code: 'arm64-v8a' 'armeabi-v7a'
        for (size_t open = line.find('\''); open != std::string::npos; open = line.find('\'', open + 1)) {
            size_t close = line.find('\'', open + 1);
            if (close == std::string::npos)
                break;
            abis.push_back(line.substr(open + 1, close - open - 1));
            // Resuming after the closing quote keeps it from being taken for the opening quote of
            // the next name.
            open = close;
        }
    }
    return abis;
}

// One common ABI is enough: 'arm64-v8a' 'armeabi-v7a' against "x86,armeabi-v7a" matches on the
// second name. Names are compared whole, with blanks around the listed ones removed.
bool abisMatch(const std::vector<std::string>& apkAbis, const std::string& abilist) {
    if (apkAbis.empty())
        return true;
    std::vector<std::string> supported;
    ustring::split(supported, abilist, ",");
    for (std::string& abi : supported) {
        ustring::trim(abi);
        for (const std::string& wanted : apkAbis) {
            if (abi == wanted)
                return true;
        }
    }
    return false;
}

}  // namespace installreasons
