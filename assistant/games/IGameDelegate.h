#pragma once

#include <string>

// The game model's callbacks to the main window; always on the main thread.
class IGameDelegate {
public:
    // A game was added, deleted or its status changed.
    virtual void onGameChanged(const std::wstring& package) = 0;
    // Text for the main window's search tip.
    virtual void onSearchTip(const std::wstring& text) = 0;

protected:
    ~IGameDelegate() = default;
};
