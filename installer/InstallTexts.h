/*
 * Keeps the Chinese captions and messages of the installer as constant wide strings. The
 * characters are written as \x escapes of UTF-16 code units, so the text comes out the same
 * whatever encoding the compiler assumes for the source; the readable wording stands in the
 * comments above. A changed wording therefore has to be changed in both places.
 */
#pragma once

// The installer's own texts.
namespace texts {
// "澄枫手游助手安装程序"
constexpr wchar_t kWindowTitle[] = L"\x6F84\x67AB\x624B\x6E38\x52A9\x624B\x5B89\x88C5\x7A0B\x5E8F";
// "快速安装", "立即安装"
constexpr wchar_t kQuickInstall[] = L"\x5FEB\x901F\x5B89\x88C5";
constexpr wchar_t kInstallNow[] = L"\x7ACB\x5373\x5B89\x88C5";
// "请选择安装路径："
constexpr wchar_t kChooseFolder[] = L"\x8BF7\x9009\x62E9\x5B89\x88C5\x8DEF\x5F84\xFF1A";
// "错误", "提示"
constexpr wchar_t kError[] = L"\x9519\x8BEF";
constexpr wchar_t kNotice[] = L"\x63D0\x793A";
// "必须接受协议才能安装！"
constexpr wchar_t kAcceptLicence[] = L"\x5FC5\x987B\x63A5\x53D7\x534F\x8BAE\x624D\x80FD\x5B89\x88C5\xFF01";
// "文件路径无效！请重新输入。"
constexpr wchar_t kInvalidPath[] = L"\x6587\x4EF6\x8DEF\x5F84\x65E0\x6548\xFF01\x8BF7\x91CD\x65B0\x8F93\x5165\x3002";
// "磁盘空间不足！请更换路径或清理空间。"
constexpr wchar_t kNoSpace[] =
    L"\x78C1\x76D8\x7A7A\x95F4\x4E0D\x8DB3\xFF01\x8BF7\x66F4\x6362\x8DEF\x5F84\x6216\x6E05\x7406\x7A7A\x95F4\x3002";
// "检测到澄枫手游助手正在运行！\r\n是否关闭程序？"
constexpr wchar_t kAssistantRunning[] =
    L"\x68C0\x6D4B\x5230\x6F84\x67AB\x624B\x6E38\x52A9\x624B\x6B63\x5728\x8FD0\x884C\xFF01\r\n"
    L"\x662F\x5426\x5173\x95ED\x7A0B\x5E8F\xFF1F";
// "解压出错，请尝试换目录重新安装或者重新下载安装包"
constexpr wchar_t kUnzipError[] =
    L"\x89E3\x538B\x51FA\x9519\xFF0C\x8BF7\x5C1D\x8BD5\x6362\x76EE\x5F55\x91CD\x65B0\x5B89\x88C5\x6216\x8005"
    L"\x91CD\x65B0\x4E0B\x8F7D\x5B89\x88C5\x5305";
// "安装程序已经打开！", "安装错误"
constexpr wchar_t kAlreadyRunning[] = L"\x5B89\x88C5\x7A0B\x5E8F\x5DF2\x7ECF\x6253\x5F00\xFF01";
constexpr wchar_t kInstallError[] = L"\x5B89\x88C5\x9519\x8BEF";
// "启动错误", "CoInitialize 失败"
constexpr wchar_t kStartError[] = L"\x542F\x52A8\x9519\x8BEF";
// A \x escape takes in every hexadecimal digit that follows it, so the Latin word stands before
// the escapes; a letter such as "C" right behind one would be read as part of it.
constexpr wchar_t kCoInitializeFailed[] = L"CoInitialize \x5931\x8D25";
}  // namespace texts
