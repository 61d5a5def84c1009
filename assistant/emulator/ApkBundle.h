#pragma once

#include <string>
#include <vector>

// A split-APK bundle: ".xapk" (manifest.json naming the base and split APKs
// and OBB files) or ".apks"/".apkm" (base.apk beside split APKs). Bundles
// come from anywhere, so one that is damaged or hostile is refused whole:
// entry names that climb out of the unpack folder, sizes beyond what a game
// can need, manifest members that name files outside the bundle.
class ApkBundle {
public:
    static bool isBundlePath(const std::wstring& path);
    // The folder a worker thread unpacks bundles into: below the program's
    // "apk" folder and its own, so that workers never meet.
    static std::wstring scratchFolder();

    // Checks the bundle and unpacks its APKs, and with withObbs its OBB
    // files, into folder (emptied first) with the unzip tool.
    bool unpack(const std::wstring& bundlePath, const std::wstring& folder, bool withObbs);

    // Full paths after unpack; the base APK comes first.
    std::vector<std::wstring> apkPaths() const { return paths(apks_); }
    std::vector<std::wstring> obbPaths() const { return paths(obbs_); }

private:
    bool readMembers(const std::wstring& bundlePath);
    std::vector<std::wstring> paths(const std::vector<std::wstring>& entries) const;

    std::wstring folder_;
    std::vector<std::wstring> apks_;  // entry names
    std::vector<std::wstring> obbs_;
};
