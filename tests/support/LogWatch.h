#pragma once

#include <string>
#include <vector>

namespace test {

// Reads back what this test program logs. The program's log file is set up
// on first use; a watch sees the messages logged between its construction
// and the call of messages().
class LogWatch {
public:
    LogWatch();
    // Waits until the log writer has caught up.
    std::vector<std::wstring> messages();
    bool has(const std::wstring& message);
    bool hasPrefix(const std::wstring& prefix);

private:
    std::wstring begin_;
};

}  // namespace test
