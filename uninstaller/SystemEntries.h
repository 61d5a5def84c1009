#pragma once

// What the installer registered outside the install folder, removed after the
// folder is gone. Failures are ignored: a missing entry is simply skipped.

#include <string>

// The product key and the uninstall keys; the ".apk" type, the "ktapp"
// class and the start-with-Windows values only while their command still
// starts the assistant of installFolder (another program may have taken them
// since).
void removeRegistryEntries(const std::wstring& installFolder);
// The desktop, programs and start-menu shortcuts of the assistant.
void removeShortcuts();
