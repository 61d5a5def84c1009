#pragma once

#include <functional>
#include <map>
#include <string>

#include "utility/thread/Task.h"
#include "utility/thread/ThreadBase.h"

// package, label, icon file, launch activity; any may be empty.
typedef std::function<void(const std::wstring&, const std::wstring&, const std::wstring&,
                           const std::wstring&)>
    ApkInfoCallback;

// Reads one APK's package name, label, launch activity and icon with aapt and
// the unzip tool on a worker thread. Created on the heap; it delivers its
// result on the main thread and then deletes itself.
class ZPApkManager {
public:
    ZPApkManager() = default;
    virtual ~ZPApkManager();
    ZPApkManager(const ZPApkManager&) = delete;
    ZPApkManager& operator=(const ZPApkManager&) = delete;

    // The caller must not touch the object once this answered true.
    bool parseApk(const std::wstring& apkPath, ApkInfoCallback callback);

    // aapt's "dump badging" output for the APK; empty when aapt fails.
    static std::string getApkInfo(const std::wstring& apkPath);

    // Fills package, label, icon entry and activity from aapt's "dump
    // badging" output.
    void parseBadging(const std::string& output);

    const std::wstring& package() const { return package_; }
    const std::wstring& label() const { return label_; }
    const std::wstring& iconEntry() const { return iconEntry_; }
    const std::wstring& activity() const { return activity_; }
    const std::wstring& iconFile() const { return iconFile_; }

private:
    void threadProc(std::wstring apkPath);
    void extractIcon(const std::wstring& apkPath);

    ApkInfoCallback callback_;
    std::wstring package_;
    std::wstring label_;
    std::wstring iconFile_;
    std::wstring activity_;
    std::wstring iconEntry_;  // the icon's path inside the APK
    utility::Task task_;
    utility::ThreadBase worker_;
};
