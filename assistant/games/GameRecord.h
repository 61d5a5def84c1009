#pragma once

#include <string>

// The per-game state; the same numbers go to the game-center page, the tiles
// and the recommended-games rows.
enum GameStatus {
    GameNone = 0,         // not in the library
    GameReady = 1,        // APK complete
    GameDownloading = 2,
    GamePaused = 3,       // download stopped, can be resumed
    GameInstalling = 4,   // APK being inspected and installed
};

// One game of the library; identity = package + vmIndex.
struct GameRecord {
    std::wstring activity;
    std::wstring package;
    std::wstring gamename;
    std::wstring apkpath;
    std::wstring url;
    // Kept as read and written back; never interpreted.
    std::wstring installed;
    std::wstring iconUrl;
    std::wstring gameid;
    // 0 = the main emulator instance, 1 and up = extra instances.
    int vmIndex = 0;
    int status = GameNone;
    int recvsize = 0;
    int totalsize = 0;
    // False only for a game the installer registered and that was never
    // downloaded.
    bool downloaded = true;
};
