#pragma once

#include <string>

namespace windowkit {
class CControlUI;
}

// Makes the assistant's own controls for the layouts' element names.
class ZPControlFactory {
public:
    // Names match exactly, letter case included; null for any other name.
    static windowkit::CControlUI* createControl(const std::wstring& className);
};
