#pragma once

#include <windows.h>

#include <string>

// State shared by the fake emulator tools: "fakestate.ini" beside them, read
// and written under one named mutex since several tools run at once.
//
//   [control]   kind=one|two|twoex     written by the fake installer
//               delay=MS               every command sleeps first
//               delay.COMMAND=MS       one command sleeps first
//               COMMAND.exit=N         the command ends with code N, doing nothing
//               installapk.late=1      installs, yet ends as a failure (code 0)
//               installapk.failure=CODE  installs nothing, prints "Failure [CODE]" (code 0)
//               abilist=ABI,ABI        what "getprop ro.product.cpu.abilist" prints
//               add.noop=1             "add" creates no instance
//               adb.network=fail       "127.0.0.1:PORT" addresses answer "error:"
//               adb.stuck=1            "am start" answers "device not found" until kill-server
//               am.output=TEXT         "am start" prints TEXT instead (\n for a line end)
//   [instanceN] exists=1, running=1, packages=PKG/ACTIVITY|PKG/ACTIVITY, foreground=PKG
//               installmultiple=APK|APK   file names of the last install-multiple
//               pushed=REMOTE:SIZE|...    every file adb pushed, with its size
//
// COMMAND is isrunning, launch, installapk, uninstallapk, add, player, am, pm,
// getprop, install-multiple, push or kill-server. Every run is appended to "fakecalls.log" beside the tools,
// one line "TOOL ARGUMENTS".
class FakeState {
public:
    FakeState();  // takes the lock
    ~FakeState();
    FakeState(const FakeState&) = delete;
    FakeState& operator=(const FakeState&) = delete;

    static std::wstring toolDir();  // with a trailing backslash

    std::wstring get(const std::wstring& section, const std::wstring& key) const;
    int getInt(const std::wstring& section, const std::wstring& key, int fallback = 0) const;
    void set(const std::wstring& section, const std::wstring& key, const std::wstring& value);

    static std::wstring instance(int index) { return L"instance" + std::to_wstring(index); }
    bool instanceExists(int index) const;
    bool running(int index) const;

private:
    HANDLE mutex_;
    std::wstring path_;
};

// Appends the call to the log, then sleeps as "delay" and "delay.COMMAND" say.
// Runs without the state lock so that slow commands don't block the others.
void fakeBeginCommand(const std::wstring& tool, const std::wstring& command, const wchar_t* commandLine);

// Writes narrow bytes to standard output unchanged.
void fakePrint(const std::string& text);

// Package and launchable activity of an APK, from the recorded "dump badging"
// output that belongs to it (see fakeBadgingFor). False when none is known.
bool fakeApkFacts(const std::wstring& apkPath, std::string& package, std::string& activity);

// The recorded "dump badging" output for an APK: "APK.badging.txt" beside the
// APK, else the recording named after the APK in the fixture folder.
bool fakeBadgingFor(const std::wstring& apkPath, std::string& output);
