#pragma once

// What the installer registered outside the install folder, removed after the
// folder is gone. Failures are ignored: a missing entry is simply skipped.

// The start-with-Windows value, the product key and the uninstall keys.
void removeRegistryEntries();
// The desktop, programs and start-menu shortcuts of the assistant.
void removeShortcuts();
