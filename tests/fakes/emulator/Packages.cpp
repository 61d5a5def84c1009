/*
 * Converts an instance's package list between its stored text and a vector, and replaces or adds
 * one entry by going through both forms.
 */
#include "tests/fakes/emulator/Packages.h"

#include <windows.h>

std::vector<FakePackage> parsePackages(const std::wstring& text) {
    std::vector<FakePackage> packages;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'|', start);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring item = text.substr(start, end - start);
        // The first slash divides name and activity; without one the activity is empty. "a/b||c"
        // gives a with b and c with nothing, as items without a name are dropped.
        size_t slash = item.find(L'/');
        FakePackage p;
        p.name.assign(item.begin(), slash == std::wstring::npos ? item.end() : item.begin() + slash);
        if (slash != std::wstring::npos)
            p.activity.assign(item.begin() + slash + 1, item.end());
        if (!p.name.empty())
            packages.push_back(p);
        start = end + 1;
    }
    return packages;
}

std::wstring joinPackages(const std::vector<FakePackage>& packages) {
    std::wstring text;
    for (const FakePackage& p : packages) {
        if (!text.empty())
            text += L'|';
        text += std::wstring(p.name.begin(), p.name.end()) + L'/' + std::wstring(p.activity.begin(), p.activity.end());
    }
    return text;
}

std::wstring withPackage(const std::wstring& text, const FakePackage& package) {
    std::vector<FakePackage> packages = parsePackages(text);
    // Removing the old entry first moves a reinstalled package to the end: "a/b|c/d" with a/x
    // becomes "c/d|a/x". The loop must stop after erase, which invalidates the iterator.
    for (auto it = packages.begin(); it != packages.end(); ++it) {
        if (it->name == package.name) {
            packages.erase(it);
            break;
        }
    }
    packages.push_back(package);
    return joinPackages(packages);
}
