#pragma once

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>

class FrameContext;

// Local APKs for the library: chosen in the file dialog, dropped on the
// window or named on the command line; each is inspected before it is added.
class ApkAdder {
public:
    explicit ApkAdder(FrameContext& context) : context_(context) {}

    // Called with what the inspection found in an APK.
    std::function<void(const std::wstring& package, const std::wstring& label, const std::wstring& path,
                       const std::wstring& activity)>
        addGame;

    // The file dialog; an APK needs a ready emulator.
    void choose();
    void add(const std::wstring& path);
    // Adds the first APK dropped and takes the drop.
    void onDropFiles(HDROP drop);

private:
    void onParsed(const std::wstring& path, const std::wstring& package, const std::wstring& label,
                  const std::wstring& activity);

    FrameContext& context_;
};
