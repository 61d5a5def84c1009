#pragma once

namespace utility {

// Receiver of the messages that arrive through a WindowIPC channel.
class IWindowIPCHandle {
public:
    // Runs on the thread that created the channel; 0 when handled.
    virtual int onHandleWindowIPC(unsigned msg, unsigned wParam, long lParam) = 0;

protected:
    virtual ~IWindowIPCHandle() = default;
};

}  // namespace utility
