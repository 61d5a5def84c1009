#pragma once

#include <string>

// The assistant's command-line options.
class CCmdLine {
public:
    // Options are whole arguments, matched case-sensitively; "apk=" takes
    // its value as utility::cmdline::value reads it.
    void parse(const std::wstring& text);

    std::wstring apk;
    bool admin = false;
    bool fromInstall = false;
    bool gamePage = false;
};
