/*
 * Takes APK paths from the file dialog or a drop, has a ZPApkManager inspect them, and hands the
 * result to addGame, which must be set beforehand. An empty package name is the sign of failure.
 */
#include "assistant/ui/main/ApkAdder.h"

#include <vector>

#include "assistant/emulator/ZPApkManager.h"
#include "assistant/ui/main/FrameContext.h"
#include "utility/system/usystem.h"

void ApkAdder::choose() {
    std::wstring path;
    // A negative result or an empty path ends the action without a notice.
    if (utility::usystem::openFileDialog(path, context_.window(), L"APK文件(*.apk;*.xapk;*.apks;*.apkm)\0*.apk;*.xapk;*.apks;*.apkm\0\0") < 0 || path.empty())
        return;
    if (!context_.playerReady()) {
        context_.tellPlayerNotReady();
        return;
    }
    add(path);
}

void ApkAdder::add(const std::wstring& path) {
    auto* manager = new ZPApkManager;
    const bool started = manager->parseApk(
        path, [this, path](const std::wstring& package, const std::wstring& label, const std::wstring&,
                           const std::wstring& activity) { onParsed(path, package, label, activity); });
    // The callback is not relied on when parsing did not start: the manager is deleted here and
    // the failure is reported through the same path as an unreadable APK.
    if (!started) {
        delete manager;
        onParsed(path, std::wstring(), std::wstring(), std::wstring());
    }
}

void ApkAdder::onParsed(const std::wstring& path, const std::wstring& package, const std::wstring& label,
                        const std::wstring& activity) {
    if (package.empty()) {
        context_.tell(L"apk文件解析错误！");
        return;
    }
    addGame(package, label, path, activity);
}

void ApkAdder::onDropFiles(HDROP drop) {
    std::vector<std::wstring> apks;
    std::vector<std::wstring> others;
    utility::usystem::queryDragFiles(apks, others, drop);
    // Releases the drop handle, so the names must be queried first. Later APKs in the same drop
    // are ignored.
    DragFinish(drop);
    if (apks.empty()) {
        context_.tell(L"请拖入扩展名为apk的文件");
        return;
    }
    add(apks.front());
}
