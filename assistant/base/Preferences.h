#pragma once

#include <string>

// The assistant's persistent settings. Every call reads or writes the file or
// registry value anew, so a value the installer writes while the assistant
// runs is seen by the next call. Safe on any thread.
namespace preferences {

// What closing the main window does ("exit" in "setting.ini").
enum ExitMode {
    ExitToTray = 0,
    ExitProgram = 1,
    ExitAsk = 2,
};

// "start" in "setting.ini" reads as 1.
bool startWithPc();
void setStartWithPc(bool on);
// Creates or removes the assistant's value in the current user's Run key.
void setAutoRun(bool on);
// "exit" as a number; any value, not only an ExitMode.
int exitMode();
void setExitMode(int mode);

// Channel identifiers from "channel.ini", which the installer writes.
std::wstring channelOpenId();
std::wstring playerOpenId();

}  // namespace preferences
