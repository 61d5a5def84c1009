#pragma once

#include <string>
#include <vector>

// The packages of one fake instance: "PKG/ACTIVITY|PKG/ACTIVITY".
struct FakePackage {
    std::string name;
    std::string activity;
};

std::vector<FakePackage> parsePackages(const std::wstring& text);
std::wstring joinPackages(const std::vector<FakePackage>& packages);
// The list with package installed: last, in place of one of the same name.
std::wstring withPackage(const std::wstring& text, const FakePackage& package);
