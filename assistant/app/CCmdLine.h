#pragma once

#include <string>

// The assistant's command-line options.
class CCmdLine {
public:
    // Each option is searched anywhere in the text, case-sensitively.
    void parse(const std::wstring& text);

    std::wstring apk;
    bool admin = false;
    bool fromInstall = false;
    bool gamePage = false;
};
